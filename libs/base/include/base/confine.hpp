#pragma once
// Paths that documents, packages or peers name are confined to the folder
// they belong to before anything is opened: a name may not be absolute, may
// not step up with "..", and may not lead out of the folder through a
// symbolic link, anywhere along it.
#include <expected>
#include <filesystem>
#include <string>

namespace base {

// `name` joined to `folder` when it stays inside the folder; otherwise why
// not: "an absolute path", "a \"..\" step", "leads outside its folder" (a
// symbolic link, or the folder itself), or the system's message when the
// folder cannot be resolved. What exists of the joined path is resolved
// with every symbolic link followed; the rest need not exist yet.
std::expected<std::filesystem::path, std::string> confine(const std::filesystem::path& folder,
                                                          const std::filesystem::path& name);

}  // namespace base
