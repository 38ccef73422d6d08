// The operations on the studio's settings files: reading one, and writing one
// key behind a backup under the file owner's lock.
#include <system_error>
#include <utility>

#include "base/files.hpp"
#include "help_fix/args.hpp"
#include "help_fix/data.hpp"
#include "help_fix/errors.hpp"
#include "help_fix/executor.hpp"
#include "json/equal.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "owner_reading.hpp"
#include "tls/backups.hpp"

namespace help_fix {
namespace {

namespace fs = std::filesystem;
using Previous = std::optional<json::Value>;

// The whole file; none when it does not exist.
std::expected<std::optional<std::string>, std::string> read_existing(const fs::path& path) {
  std::error_code error;
  // Only a file known to be absent gives none. One that exists but cannot be read must be an
  // error, or `write_key_at` would start from an empty object and write over it.
  if (fs::status(path, error).type() == fs::file_type::not_found) return std::nullopt;
  std::optional<std::string> bytes = base::read_file(path);
  if (!bytes) return fail(kUnavailable);
  return bytes;
}

// Two missing values are the same, but a missing value differs from a JSON null.
bool same(const Previous& a, const Previous& b) {
  if (!a || !b) return !a && !b;
  return json::equal_documents(*a, *b);
}

// `document` without `key`, and without the object the change made on the
// way to it while that then holds nothing; when that object gained other
// settings meanwhile it stays, and `key` takes what its owner read before
// instead. False, with nothing changed, as for `set_key`.
bool take_away(json::Value& document, const KeyWrite& write) {
  // Works on a copy, because the last step needs the document with the key still in its place.
  json::Value without = document;
  if (!data::set_key(without, write.key, std::nullopt)) return false;
  // Say a write of "music.level" created "music". If that is hollow again without the key, it goes
  // whole. If "music.muted" has come in since, "music" stays and the level is set to what `seen`
  // holds, such as 60.
  if (!write.prune || data::remove_if_hollow(without, *write.prune) || !write.seen) {
    document = std::move(without);
    return true;
  }
  return data::set_key(document, write.key, *write.seen);
}

std::expected<KeyWritten, std::string> write_key_at(settings::SettingsFile file, const fs::path& path,
                                                    std::uint64_t n, std::string_view tag, const KeyWrite& write) {
  const auto bytes = read_existing(path);
  if (!bytes) return std::unexpected(bytes.error());
  json::Value document = json::Object();
  if (*bytes) {
    auto parsed = json::parse(**bytes);
    if (!parsed) return fail(kBadFile);
    document = std::move(*parsed);
  }
  // `found` points into the document, so its value is copied into `written` before anything below
  // changes the document.
  const json::Value* found = data::find_key(document, write.key);
  KeyWritten written{found ? Previous(*found) : std::nullopt, std::nullopt, std::nullopt};
  // An equal value needs neither backup nor write. With `prune` the work goes on even so, since
  // the key may be gone while the object made for it remains.
  if (same(written.previous, write.value) && !write.prune) return written;
  if (write.value) {
    // Both facts describe the document before the change and are lost once `set_key` has made the
    // missing objects.
    written.created = data::missing_parent(document, write.key);
    if (!found) written.seen = owner_reading(file, document, write.key);
  }
  // The backup holds the bytes as read and comes before the write; if it fails, the settings file
  // has not been touched. A new file has nothing to back up.
  if (*bytes && !data::backup(path, n, tag, **bytes)) return fail(kWriteFailed);
  // This changes the document in memory only, so a refusal here leaves the file as it was.
  if (!(write.value ? data::set_key(document, write.key, write.value) : take_away(document, write)))
    return fail(kBadFile);
  if (!base::create_private_dirs(path.parent_path()) || !tls::write_atomic(path, json::to_text(document, json::Style::Pretty)))
    return fail(kWriteFailed);
  return written;
}

}  // namespace

std::expected<fs::path, std::string> Executor::settings_path(settings::SettingsFile file) {
  auto folder = host_->settings_folder();
  if (!folder) return fail(kUnavailable);
  return *folder / settings::file_name(file);
}

std::expected<KeyWritten, std::string> Executor::write_key(std::uint64_t n, std::string_view tag,
                                                          settings::SettingsFile file, const KeyWrite& write) {
  const auto path = settings_path(file);
  if (!path) return std::unexpected(path.error());
  // Starts as a failure, so an owner that does not run the edit cannot be taken for a success. The
  // callback holds locals by reference and the result is returned right after, so `edit_file` must
  // run it before returning.
  std::expected<KeyWritten, std::string> result = fail(kWriteFailed);
  host_->edit_file(file, [&] { result = write_key_at(file, *path, n, tag, write); });
  return result;
}

Result Executor::settings_set(std::uint64_t n, const json::Value& args) {
  const auto read = parse<SettingsSetArgs>(args);
  if (!read) return fail(kBadArgs);
  const auto rule = settings::rule(read->file, read->key);
  if (!rule) return fail(kBadArgs);
  // The value is checked before the file is opened, so a bad one leaves no backup behind.
  auto value = rule->kind.check(read->value);
  if (!value) return std::unexpected(std::move(value.error()));
  const Previous wanted = *value;
  auto written = write_key(n, "set", read->file, {rule->key, wanted, std::nullopt});
  if (!written) return std::unexpected(std::move(written.error()));
  const Previous& previous = written->previous;
  const bool changed = !same(previous, wanted);
  if (changed)
    remember({n, std::string(rule->label),
              KeyChange{read->file, std::string(rule->key), previous, std::move(written->created),
                        std::move(written->seen)}});

  json::Object answer;
  answer.set("file", settings::name(read->file));
  answer.set("key", rule->key);
  answer.set("value", *value);
  // Null when the key was missing before.
  answer.set("before", previous.value_or(json::Value()));
  answer.set("changed", changed);
  answer.set("takesEffect", kTakesEffect);
  std::optional<std::string> note = changed ? std::optional<std::string>(rule->label) : std::nullopt;
  return Outcome{std::move(note), data::read(std::move(answer))};
}

Result Executor::settings_get(const json::Value& args) {
  const auto read = parse<SettingsGetArgs>(args);
  if (!read) return fail(kBadArgs);
  json::Object answer;
  answer.set("file", settings::name(read->file));
  json::Array keys;
  for (std::string_view key : settings::writable(read->file)) keys.emplace_back(key);
  answer.set("writable", std::move(keys));
  const auto path = settings_path(read->file);
  if (!path) return std::unexpected(path.error());
  const std::optional<std::string> bytes = base::read_file(*path);
  answer.set("exists", bytes.has_value());
  if (bytes) {
    auto parsed = json::parse(*bytes);
    if (parsed) answer.set("values", std::move(*parsed));
    else answer.set("readable", false);
  }
  return Outcome{std::nullopt, data::read(std::move(answer))};
}

}  // namespace help_fix
