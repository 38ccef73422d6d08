// The read operations that gather more than one fact: the log's last lines,
// the sound devices and the cameras.
#include <algorithm>
#include <utility>

#include "base/files.hpp"
#include "base/text.hpp"
#include "help_fix/args.hpp"
#include "help_fix/data.hpp"
#include "help_fix/errors.hpp"
#include "help_fix/executor.hpp"
#include "json/parse.hpp"
#include "json/path.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"

namespace help_fix {
namespace {

// A request that names no line count gets the default; one outside 1 to `kMostLines` is refused,
// not brought into range.
constexpr std::uint32_t kDefaultLines = 100;
constexpr std::uint32_t kMostLines = 300;
constexpr std::size_t kMostMatchChars = 200;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "é", two bytes long,
// counts as one.
std::size_t chars(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; }));
}

// The newest `count` cleaned lines holding `match`, oldest first.
std::vector<std::string> last_lines(std::string_view text, std::uint32_t count, const std::optional<std::string>& match) {
  std::vector<std::string> kept;
  if (text.empty()) return kept;
  std::size_t end = text.size();
  if (end > 0 && text[end - 1] == '\n') --end;  // the last line's own line feed
  // Scans backwards and stops once enough lines are kept, so older text is not cleaned for
  // nothing. `end` is one past the current line and becomes npos after the first line. With
  // "a\nb\n" it starts at 3, gives "b", moves to 1, gives "a" and ends.
  while (kept.size() < count && end != std::string_view::npos) {
    // At `end` 0 the text opens with a line feed and the first line is empty; `end - 1` would wrap
    // round there.
    const std::size_t feed = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
    const std::size_t start = feed == std::string_view::npos ? 0 : feed + 1;
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string cleaned = data::clean(line);
    // The match is tested on the cleaned line, so a search sees the same text as the answer shows.
    if (!match || cleaned.find(*match) != std::string::npos) kept.push_back(std::move(cleaned));
    end = feed;
  }
  std::ranges::reverse(kept);
  return kept;
}

json::Value device_json(const AudioDevice& device) {
  json::Value value = data::scrub_value(json::to_value(device));
  // The id is made from the device's own id and set after scrubbing, replacing whatever scrubbing
  // left there. The pointer is used unchecked, so an `AudioDevice` must turn into a JSON object.
  value.if_object()->set("id", data::endpoint_id(device.id));
  return value;
}

json::Value devices_json(const std::vector<AudioDevice>& devices) {
  json::Array list;
  for (const AudioDevice& device : devices) list.push_back(device_json(device));
  return list;
}

}  // namespace

Result Executor::app_log(const json::Value& args) {
  const auto read = parse<LogArgs>(args);
  if (!read) return fail(kBadArgs);
  const std::uint32_t count = read->lines.value_or(kDefaultLines);
  if (count < 1 || count > kMostLines) return fail(kBadArgs);
  // An empty match would fit each line, so it is refused like one that is too long.
  if (read->match && (read->match->empty() || chars(*read->match) > kMostMatchChars)) return fail(kBadArgs);
  const std::optional<std::filesystem::path> file = host_->log_file();
  const std::optional<std::string> bytes = file ? base::read_file(*file) : std::nullopt;
  if (!bytes) return fail(kUnavailable);
  std::vector<std::string> lines = last_lines(base::to_valid_utf8(*bytes), count, read->match);

  // {"lines":[],"truncated":true} and each line with its separator, measured once.
  std::size_t bytes_out = std::string_view(R"({"lines":[],"truncated":true})").size();
  std::vector<std::size_t> sizes;
  for (const std::string& line : lines) {
    std::string quoted;
    // Measured as quoted JSON, since escapes make a line longer than its raw bytes.
    json::append_quoted(quoted, line);
    sizes.push_back(quoted.size());
    bytes_out += quoted.size();
  }
  bytes_out += lines.empty() ? 0 : lines.size() - 1;
  std::size_t dropped = 0;
  // Drops the oldest lines first; the last one left has no separator to give back. Quoted sizes
  // 10, 20 and 30 make 62 with two commas, and dropping the first takes 11, leaving 20 + 30 + 1.
  while (bytes_out > data::kAnswerBytes && dropped < lines.size()) {
    bytes_out -= sizes[dropped] + (dropped + 1 < lines.size() ? 1 : 0);
    ++dropped;
  }
  json::Array kept;
  for (std::size_t i = dropped; i < lines.size(); ++i) kept.emplace_back(std::move(lines[i]));
  json::Object value;
  value.set("lines", std::move(kept));
  value.set("truncated", dropped > 0);
  return Outcome{std::nullopt, std::move(value)};
}

Result Executor::audio_list(const json::Value& args) {
  if (!parse<NoArgs>(args)) return fail(kBadArgs);
  const auto facts = host_->audio();
  if (!facts) return std::unexpected(facts.error());
  // Stays null when the set-up file cannot be found, read or parsed; the device lists are answered
  // all the same.
  json::Value studio_mic;
  const auto path = settings_path(settings::SettingsFile::Setup);
  const std::optional<std::string> bytes = path ? base::read_file(*path) : std::nullopt;
  std::optional<json::Value> setup;
  if (bytes)
    if (auto parsed = json::parse(*bytes)) setup = std::move(*parsed);
  if (setup) {
    const json::Value* mic = json::find(*setup, {"mic"});
    const json::Value* name = json::find(*setup, {"mic_name"});
    json::Object chosen;
    chosen.set("id", mic ? *mic : json::Value());
    chosen.set("name", name ? *name : json::Value());
    studio_mic = data::scrub_value(std::move(chosen));
    // As in `device_json`, the id comes from the unscrubbed value. An id that is not a string
    // keeps its scrubbed form.
    if (const json::String* id = mic ? mic->if_string() : nullptr)
      studio_mic.if_object()->set("id", data::endpoint_id(id->view()));
  }
  json::Object value;
  value.set("inputs", devices_json(facts->inputs));
  value.set("outputs", devices_json(facts->outputs));
  value.set("studioMic", std::move(studio_mic));
  // The parts were scrubbed one by one above, so only the size is dealt with here; `read` would
  // scrub the finished ids again.
  return Outcome{std::nullopt, data::fit(std::move(value))};
}

Result Executor::camera_list(const json::Value& args) {
  if (!parse<NoArgs>(args)) return fail(kBadArgs);
  json::Object value;
  // Failing to list cameras does not fail the operation: "cameras" then holds a text instead of a
  // list, and the other members still follow.
  if (auto names = host_->camera_names()) {
    json::Array list;
    for (std::string& name : *names) list.emplace_back(std::move(name));
    value.set("cameras", std::move(list));
  } else {
    value.set("cameras", "unavailable");
  }
  value.set("studioCamera", host_->camera_state());
  json::Object consent;
  consent.set("camera", "unsupported");
  consent.set("microphone", "unsupported");
  value.set("consent", std::move(consent));
  // Camera names go in as the host gave them, so this answer needs the scrubbing in `read` as well
  // as the cut.
  return Outcome{std::nullopt, data::read(std::move(value))};
}

}  // namespace help_fix
