/*
 * Turns the JSON settings file in the host's data folder into Settings, and joins them with the
 * output's on flag and last box into the state that is emitted. A missing folder, a failed read or
 * a failed parse gives the defaults without a report. Nothing is cached here, so building a state
 * reads the file again.
 */
#include "caption_out/settings.hpp"

#include "base/files.hpp"
#include "json/json.hpp"

namespace caption_out {

json::Value CaptionsState::to_value() const {
  json::Object out;
  out.set("translate", settings.translate);
  out.set("language", settings.language);
  out.set("on", on);
  out.set("lastBox", last_box ? last_box->to_value() : json::Value());
  return out;
}

std::optional<std::filesystem::path> settings_path(const Host& host) {
  std::optional<std::filesystem::path> folder = host.data_dir();
  if (!folder) return std::nullopt;
  return *folder / "show" / "captions.json";
}

Settings settings(const Host& host) {
  const std::optional<std::filesystem::path> path = settings_path(host);
  if (!path) return {};
  const std::optional<std::string> text = base::read_file(*path);
  if (!text) return {};
  std::expected<Settings, json::Error> read = json::read<Settings>(*text);
  if (!read) return {};
  // Only the language falls back: a file with translate false and language "pt" gives false and
  // "en".
  if (!language(read->language)) read->language = "en";
  return std::move(*read);
}

std::expected<std::string, api::ApiError> language(std::string_view text) {
  for (std::string_view code : kLanguages)
    if (code == text) return std::string(code);
  return std::unexpected(api::ApiError::local("bad_language", "Pick one of the languages shown."));
}

std::string file_text(const Settings& settings) { return json::write(settings); }

CaptionsState state_of(const Host& host) {
  // The empty third member is the last box, filled in below.
  CaptionsState state{settings(host), host.output->on(), {}};
  state.last_box = host.output->last();
  return state;
}

void tell(const Host& host) { host.emit(kStateEvent, json::to_text(state_of(host).to_value())); }

}  // namespace caption_out
