/*
 * Loads and saves the mixer settings as one JSON file in a folder. Both ways pass through
 * sanitized(), so values beyond the limits reach neither the caller of load() nor the disk. load()
 * turns a missing or broken file into defaults, and save() tries to put a broken file aside before
 * it writes a new one.
 */
#include "mixer/settings.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/text.hpp"
#include "json/equal.hpp"
#include "json/json.hpp"

namespace mixer::settings {
namespace fs = std::filesystem;
namespace {

std::expected<Settings, std::string> read(const fs::path& file) {
  const std::optional<std::string> text = base::read_file(file);
  if (!text) return std::unexpected(std::string("cannot be read"));
  auto settings = json::read<Settings>(*text);
  if (!settings) return std::unexpected(std::move(settings.error().message));
  return std::move(*settings);
}

// The prefix starts where text does, so its size is all that resize needs.
void cut(std::string& text) { text.resize(base::scalar_prefix(text, kMaxNameChars).size()); }

}  // namespace

Fader& Settings::fader(Channel channel) {
  switch (channel) {
    case Channel::Music: return music;
    case Channel::Mic: return mic;
    case Channel::Effects: return effects;
    case Channel::Chat: return chat;
    case Channel::Stage: break;
  }
  // Stage, and a value outside the enum, end here.
  return stage;
}

Faders Settings::faders() const { return {music, mic, effects, chat, stage}; }

Settings Settings::sanitized() const {
  Settings out = *this;
  for (Fader* fader : {&out.music, &out.mic, &out.effects, &out.chat, &out.stage})
    fader->level = std::min(fader->level, kMaxLevel);
  if (out.music_app) cut(*out.music_app);
  if (out.chat_out) {
    cut(out.chat_out->name);
    cut(out.chat_out->id);
  }
  // An ID that is too long is dropped and not cut, as a shortened ID would be a different one.
  // This comes before the count limit, so that bad entries take no place from good ones.
  std::erase_if(out.more_mics, [](const std::string& id) { return id.empty() || id.size() > kMaxMicIdBytes; });
  if (out.more_mics.size() > kMaxMoreMics) out.more_mics.resize(kMaxMoreMics);
  return out;
}

bool operator==(const Settings& a, const Settings& b) {
  // A field left out here would not be saved when it alone changes, as change_locked skips the
  // save for equal settings.
  return a.on == b.on && a.faders() == b.faders() && a.music_app == b.music_app && a.ducking == b.ducking &&
         a.chat_out == b.chat_out && a.more_mics == b.more_mics &&
         json::equal_documents(json::Value(a.other_keys), json::Value(b.other_keys));
}

Settings load(const fs::path& folder) {
  auto settings = read(folder / kFileName);
  return settings ? settings->sanitized() : Settings{};
}

std::expected<void, std::string> write_atomically(const fs::path& target, std::string_view bytes) {
  return base::write_file_atomic(target, bytes);
}

std::expected<void, std::string> save(const fs::path& folder, const Settings& settings, const WriteFile& write) {
  if (auto made = base::create_private_dirs(folder); !made) return made;
  const fs::path target = folder / kFileName;
  std::error_code error;
  if (fs::exists(target, error)) {
    // load() has already turned an unreadable file into defaults, and without the move the write
    // below would replace its text.
    if (auto unreadable = read(target); !unreadable) {
      if (const auto aside = base::move_aside(target))
        base::log_info(fmt::format("mixer settings unreadable path={} moved={} error={}", target.string(),
                                   aside->string(), unreadable.error()));
    }
  }
  return write(target, json::write(settings.sanitized(), json::Style::Pretty));
}

}  // namespace mixer::settings
