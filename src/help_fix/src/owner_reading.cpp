#include "owner_reading.hpp"

#include "help_fix/data.hpp"
#include "json/read.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
#include "mixer/settings.hpp"

namespace help_fix {

std::optional<json::Value> owner_reading(settings::SettingsFile file, const json::Value& document,
                                         std::string_view key) {
  // The mixer reads a fader object without "level" at 100 and a missing fader
  // at its channel's level (music 60). The one object of a camera set-up key,
  // "blur", holds that key alone, so an undo always takes it away whole.
  if (file != settings::SettingsFile::Mixer) return std::nullopt;
  // A file the mixer cannot read gives it its defaults, as `load` does.
  const mixer::settings::Settings read =
      json::read<mixer::settings::Settings>(json::to_text(document)).value_or(mixer::settings::Settings{}).sanitized();
  const json::Value as_read = json::to_value(read);
  const json::Value* value = data::find_key(as_read, key);
  if (!value) return std::nullopt;
  return *value;
}

}  // namespace help_fix
