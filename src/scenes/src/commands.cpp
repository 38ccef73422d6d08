/*
 * Loads, saves and extends the scene list, and stores media files for it. The list commands take
 * the Store's file lock, resolve the path, read or write the file and publish the result before
 * letting go, so lists are published in the order the file was handled. Adding media touches
 * neither the list nor the Store: it checks the name and size, then writes the bytes under their
 * digest. Failures come back as message strings.
 */
#include "scenes/commands.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "base/files.hpp"
#include "base/owned_fd.hpp"
#include "base/text.hpp"
#include "json/write_record.hpp"
#include "scenes/layouts.hpp"
#include "scenes/store.hpp"
#include "shell/app.hpp"

#include "digest.hpp"

namespace scenes {
namespace fs = std::filesystem;
namespace {

constexpr std::array<std::string_view, 9> kMediaExtensions = {"png", "jpg", "jpeg", "gif", "webp",
                                                              "mp4", "mov", "m4v", "webm"};

std::unexpected<std::string> fail(std::string_view message) { return std::unexpected(std::string(message)); }

// The "x-name" header when every byte is visible ASCII or a tab; empty otherwise.
std::string_view sent_name(const std::vector<shell::Header>& headers) {
  // The first matching header counts. The result is a view into `headers` and must not outlive
  // them.
  const auto header = std::ranges::find_if(
      headers, [](const shell::Header& h) { return base::equal_ignoring_ascii_case(h.name, "x-name"); });
  if (header == headers.end()) return {};
  const bool plain = std::ranges::all_of(header->value, [](char c) { return (c >= ' ' && c <= '~') || c == '\t'; });
  return plain ? std::string_view(header->value) : std::string_view();
}

// Writes the whole of `bytes` to a new private file and syncs it.
bool write_new_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  // O_TRUNC empties a part file left under the same name, so old bytes cannot trail the new ones.
  const base::OwnedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.get() < 0) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
    // A signal may interrupt the call before anything is written, so it is tried again. A short
    // write only advances `bytes`, and a result of 0 counts as failure so the loop cannot spin.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  // Synced before store_file renames the file, so the final name is not given to content that has
  // yet to be flushed.
  return ::fsync(fd.get()) == 0;
}

// Written under a "<digest>.part" name and renamed, so a stored name always
// holds the whole file; the part file never outlives a failure.
bool store_file(const fs::path& stored, std::span<const std::uint8_t> bytes) {
  // Staying in the same folder keeps the rename within one file system.
  fs::path part = stored;
  part.replace_extension("part");
  std::error_code error;
  if (write_new_file(part, bytes)) {
    fs::rename(part, stored, error);
    if (!error) return true;
  }
  fs::remove(part, error);
  return false;
}

}  // namespace

Answer scenes_load(shell::App& app) {
  Store& store = *store_of(app);
  const auto held = store.lock_file();
  const auto path = file(app);
  if (!path) return std::unexpected(path.error());
  SceneList list = load_from(*path);
  // Converted first, because publish takes the list over. A file that is missing or unreadable
  // gives an empty list here, not an error.
  json::Value answer = json::to_value(list);
  store.publish(std::move(list));
  return answer;
}

Answer scenes_save(shell::App& app, SceneList list) {
  Store& store = *store_of(app);
  const auto held = store.lock_file();
  const auto path = file(app);
  if (!path) return std::unexpected(path.error());
  if (auto saved = save_to(*path, std::move(list)); !saved) return std::unexpected(std::move(saved.error()));
  // Read back instead of publishing the argument, so the list shown is the cleaned one that a
  // later load would give. A failed save publishes nothing.
  store.publish(load_from(*path));
  return json::Value();
}

Answer scenes_media_add(shell::App& app, const shell::Body& body) {
  const auto* raw = std::get_if<shell::RawBody>(&body);
  if (raw == nullptr) return fail(kPickMedia);
  const std::string extension = media_extension(sent_name(raw->headers));
  if (extension.empty()) return fail(kPickMedia);
  auto stored = add_media(app, raw->bytes, extension);
  if (!stored) return std::unexpected(std::move(stored.error()));
  // A path may hold bytes that are not UTF-8, which a JSON string cannot carry.
  return json::Value(base::to_valid_utf8(stored->string()));
}

Answer scenes_show_look(shell::App& app) {
  Store& store = *store_of(app);
  const auto held = store.lock_file();
  const auto path = file(app);
  if (!path) return std::unexpected(path.error());
  SceneList list = load_from(*path);
  auto [id, changed] = show_look(list);
  // show_look gives an empty id when the scene is absent and the list is already full.
  if (id.empty()) return fail(kNoRoomForShow);
  // An unchanged list is not written again, but it is still published below.
  if (changed)
    if (auto saved = save_to(*path, std::move(list)); !saved) return std::unexpected(std::move(saved.error()));
  store.publish(load_from(*path));
  return json::Value(json::Array{json::Value(std::move(id)), json::Value(changed)});
}

// "clips/Intro.MP4/" gives "mp4". A name whose only dot comes first, such as ".png", has no
// extension, and one outside kMediaExtensions gives an empty string.
std::string media_extension(std::string_view name) {
  while (name.ends_with('/')) name.remove_suffix(1);
  name = name.substr(name.rfind('/') + 1);  // npos + 1 is 0
  const std::size_t dot = name.rfind('.');
  if (name == ".." || dot == std::string_view::npos || dot == 0) return {};
  std::string extension = base::ascii_lowercase(name.substr(dot + 1));
  if (std::ranges::find(kMediaExtensions, extension) == kMediaExtensions.end()) return {};
  return extension;
}

std::expected<fs::path, std::string> add_media(shell::App& app, std::span<const std::uint8_t> bytes,
                                               std::string_view extension) {
  const auto data_dir = app.app_data_dir();
  if (!data_dir) return fail(kSaveFailed);
  // Both size checks come before the hashing, so oversized input costs no digest.
  if (bytes.size() > kMaxMediaBytes) return fail(kMediaTooBig);
  if (bytes.empty()) return fail(kPickMedia);
  const fs::path folder = *data_dir / "scenes" / "media";
  // The extension is part of the name, so the same bytes sent as "jpg" and as "jpeg" are stored
  // twice.
  const fs::path stored = folder / fmt::format("{}.{}", sha256_hex(bytes), extension);
  std::error_code error;
  // The name is the content's digest: a file already stored holds these bytes.
  if (fs::is_regular_file(stored, error)) return stored;
  if (!base::create_private_dirs(folder) || !store_file(stored, bytes)) return fail(kSaveFailed);
  return stored;
}

}  // namespace scenes
