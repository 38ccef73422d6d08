// Reading the operator's command files.
#include "render/detail/cine/drive/command_files.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <system_error>
#include <utility>

#include "base/read_capped.hpp"
#include "base/text.hpp"

namespace render::cine::drive {
namespace {

// The file's text; nothing when it cannot be read, is larger than the cap
// (then `too_large` is set) or is not UTF-8.
std::optional<std::string> read_utf8(const std::filesystem::path& path, bool* too_large = nullptr) {
  auto text = base::read_capped(path, kCommandFileCap);
  // Written only when the read fails, so the caller must set the flag to false beforehand.
  if (!text && too_large) *too_large = text.error().too_large;
  if (!text || !base::is_valid_utf8(*text)) return std::nullopt;
  return std::move(*text);
}

std::optional<float> number(std::string_view word) {
  // std::from_chars takes a minus sign but no plus, so the plus is removed first.
  if (word.starts_with('+')) word.remove_prefix(1);
  float value = 0.0f;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be the number: "3x" gives nothing, not 3.
  if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

}  // namespace

WatchedFile watch_file(std::filesystem::path path) {
  // The watch gets its own copy of the path, so this has to come before the path is moved into the
  // result.
  hotreload::Watch watch = hotreload::Watch::with_dirs({path}, {}, kCommandPoll);
  return {std::move(path), std::move(watch)};
}

std::optional<std::string> changed_text(std::optional<WatchedFile>& file, hotreload::Watch::Clock::time_point now) {
  if (!file || !file->watch.changed(now)) return std::nullopt;
  return read_utf8(file->path);
}

// Joins the script's lines for the log, so "a\nb" becomes "a; b". Trimming first keeps a final
// newline from leaving a separator at the end.
std::string director_echo(std::string_view text) {
  std::string_view rest = base::trim_unicode(text);
  std::string out;
  for (std::size_t cut = rest.find('\n'); cut != std::string_view::npos; cut = rest.find('\n')) {
    out.append(rest.substr(0, cut)).append("; ");
    rest.remove_prefix(cut + 1);
  }
  return out.append(rest);
}

// Only queues the script; apply_director_queue runs it later, at the beat it is given.
void poll_director(std::optional<WatchedFile>& file, hotreload::Watch::Clock::time_point now,
                   std::vector<std::string>& queue, std::ostream& err) {
  if (!file || !file->watch.changed(now)) return;
  bool too_large = false;
  std::optional<std::string> text = read_utf8(file->path, &too_large);
  if (too_large) err << kDirectorFile << ": larger than " << kCommandFileCap << " bytes, not read\n";
  if (!text) return;
  // The echo comes before the move below, which gives the text away.
  err << kDirectorFile << ": " << director_echo(*text) << '\n';
  queue.push_back(std::move(*text));
}

void apply_director_queue(std::vector<std::string>& queue, core::fx_channels::Forced& forced, float beat,
                          std::ostream& err) {
  // The queue is emptied before the first script runs. A script that fails is reported and
  // dropped, and the ones after it still run.
  for (const std::string& script : std::exchange(queue, {})) {
    const auto applied = forced.apply(script, beat);
    if (!applied) err << applied.error() << '\n';
  }
}

// Splits at commas and white space: "a, b,,c" gives a, b and c. Text past kTriggerScalars
// characters is cut off first, so a name crossing that limit is shortened.
std::vector<std::string> trigger_names(std::string_view text) {
  const std::string_view kept = base::scalar_prefix(text, kTriggerScalars);
  std::vector<std::string> names;
  std::size_t start = 0;
  const auto cut = [&](std::size_t end) {
    // Neighbouring separators leave an empty piece between them, which is skipped here.
    if (end > start) names.emplace_back(kept.substr(start, end - start));
  };
  for (const base::Scalar& s : base::scalars(kept)) {
    if (s.code != U',' && !base::is_white_space(s.code)) continue;
    cut(s.offset);
    // A Unicode space can take several bytes, so the next name starts after the separator's full
    // length.
    start = s.offset + s.length;
  }
  // The last name has no separator after it and is taken here.
  cut(kept.size());
  return names;
}

// The first number is the level and the second the seconds; other words are skipped. "0.8 for 2"
// gives level 0.8 over 2 seconds, "0.8" alone takes the default, and text without a number gives
// nothing.
std::optional<BurstAsk> burst_ask(std::string_view text, float default_seconds) {
  std::optional<BurstAsk> ask;
  for (std::string_view word : base::split_unicode_space(text)) {
    const std::optional<float> value = number(word);
    if (!value) continue;
    if (ask) {
      ask->seconds = *value;
      return ask;
    }
    ask = BurstAsk{*value, default_seconds};
  }
  return ask;
}

void poll_triggers(std::optional<WatchedFile>& file, hotreload::Watch::Clock::time_point now, bool wanted,
                   std::vector<std::string>& triggers) {
  // Returns before the watch is asked, so a change is not looked for while triggers are unwanted.
  if (!wanted) return;
  if (const std::optional<std::string> text = changed_text(file, now)) std::ranges::move(trigger_names(*text), std::back_inserter(triggers));
}

void poll_burst(std::optional<WatchedFile>& file, hotreload::Watch::Clock::time_point now, bool wanted,
                core::inner::BurstRamp& ramp, float default_seconds) {
  if (!wanted) return;
  const std::optional<std::string> text = changed_text(file, now);
  if (!text) return;
  // Text without a number leaves the ramp as it was.
  if (const std::optional<BurstAsk> ask = burst_ask(*text, default_seconds)) ramp.set(ask->level, ask->seconds);
}

}  // namespace render::cine::drive
