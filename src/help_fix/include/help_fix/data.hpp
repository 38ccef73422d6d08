#pragma once
// Shaping what fixes send and how they change files: the LIVE Zovuzo view,
// scrubbing, the answer size limit, one dotted key of a settings document and
// the backup copies. Only `backup` touches the file system; nothing keeps
// state between calls.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "help_fix/facts.hpp"
#include "json/value.hpp"

namespace help_fix::data {

// Bytes of compact JSON an answer may take, and the size a shortened one is
// cut to, leaving room for the "truncated" marker.
inline constexpr std::size_t kAnswerBytes = 16'384;
inline constexpr std::size_t kCutBytes = 16'352;
// Characters (not bytes) a text of an answer may keep.
inline constexpr std::size_t kTextChars = 2'000;
inline constexpr std::string_view kBackupFolder = "help-fix-backups";
inline constexpr std::size_t kBackupsKept = 100;

// The answer of "tls.info" before scrubbing: installed, version, tested,
// running, backups, settings, and with a settings document its fingerprint,
// first microphone and camera layers.
json::Value tls_view(const TlsFacts& facts);

// The scrubbed text, cut to its first 2,000 characters.
std::string clean(std::string_view text);

// Every text scrubbed, keys too; two keys that scrub alike become one member
// in the first one's place with the later value.
json::Value scrub_value(json::Value value);

// An audio endpoint id of the form "{0.0.0.00000000}.{<lower-case GUID>}"
// unchanged (the scrubber would mask it whole); any other text cleaned.
std::string endpoint_id(std::string_view id);

// Bytes of the value's compact JSON.
std::size_t size(const json::Value& value);

// A step into a container: an object key or an array index.
using Step = std::variant<std::string, std::size_t>;
struct Container {
  std::size_t members = 0;
  std::vector<Step> path;
  bool operator==(const Container&) const = default;
};

// The container with the most members; of equal ones the deeper, then the
// later one. None when no object or array has a member.
std::optional<Container> biggest(const json::Value& value);

// The value unchanged when it fits 16,384 bytes; else the last member of the
// biggest container removed, one at a time, until it fits 16,352 bytes, and
// marked "truncated": true (a value other than an object is wrapped as
// {"value": ..., "truncated": true}). {"truncated": true} alone when nothing
// is left to remove.
json::Value fit(json::Value value);

// `fit` of `scrub_value`: the limit holds for the text that is sent.
json::Value read(json::Value value);

// The value at the dotted `key` ("music.level": member "level" of member
// "music"); nullptr when a part is missing or a value on the way is not an
// object.
const json::Value* find_key(const json::Value& document, std::string_view key);

// Sets the dotted `key` of `document` to `value`, or removes it without one
// (the object's last member then takes its place). Objects missing on the way
// are created empty; false, with nothing changed, when the document or a
// value on the way is not an object.
bool set_key(json::Value& document, std::string_view key, std::optional<json::Value> value);

// The dotted path of the first object `set_key` would create on the way to
// `key` ("music" for "music.level" when there is no "music"); none when every
// object on the way is there.
std::optional<std::string> missing_parent(const json::Value& document, std::string_view key);

// Removes the object at the dotted `key` when it holds nothing but objects
// that hold nothing, as `set_key` made them; anything else is left as it is.
// False when something stays at `key`.
bool remove_if_hollow(json::Value& document, std::string_view key);

// Keeps `bytes` as "<n, 20 digits>-<tag>-<file name>" in "help-fix-backups"
// beside `settings` (folder 0700, file 0600), then removes the entries that
// sort first until 100 remain. The new copy's path, or the failed step's error
// (a copy already written stays).
std::expected<std::filesystem::path, std::string> backup(const std::filesystem::path& settings, std::uint64_t n,
                                                         std::string_view tag, std::string_view bytes);

}  // namespace help_fix::data
