#pragma once
// Backup copies of LIVE Zovuzo's settings file and the atomic write that
// replaces it. The copies sit beside the file as
// "services.json.zarnell-<millisecond stamp>.bak"; three are kept.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tls {

// Copies the file at `settings` to "services.json.zarnell-<stamp>.bak" in its
// folder (the current folder when the path has none), private to the user,
// then removes the oldest copies until three remain. Gives the new copy's
// path, or the first failure of the copy, the listing or a removal (a copy
// made stays).
std::expected<std::filesystem::path, std::string> backup(const std::filesystem::path& settings,
                                                         unsigned __int128 stamp);

// Copies a settings file that cannot be read to
// "services.json.zarnell-<stamp>.unreadable" beside it before a backup is
// written over it: the reader refusing it does not mean LIVE Zovuzo would, and
// it holds every change made since the last backup. Three such copies are kept
// and `flow::backups` never lists them. Same failures as `backup`.
std::expected<std::filesystem::path, std::string> set_aside(const std::filesystem::path& settings,
                                                            unsigned __int128 stamp);

// Replaces the file's content in one step (see base::write_file_atomic): the
// old content stays whole when anything fails, and no temporary is left.
std::expected<void, std::string> write_atomic(const std::filesystem::path& path, std::string_view bytes);

namespace flow {

// The backup copies beside `settings`, newest first; an empty list when the
// folder cannot be listed.
std::vector<std::filesystem::path> backups(const std::filesystem::path& settings);

}  // namespace flow
}  // namespace tls
