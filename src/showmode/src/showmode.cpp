/*
 * Converts the mode to and from text, derives its switches, reads the saved record and gives
 * access to the one `Current` each app holds. The mode in it is atomic, so reading or storing it
 * takes no lock.
 */
#include "showmode/showmode.hpp"

#include <array>
#include <utility>

#include "base/files.hpp"
#include "json/json.hpp"
#include "shell/app.hpp"

namespace showmode {
namespace {

// The JSON enumeration of `Mode` spells the same texts separately, so a new mode must be added in
// both.
constexpr std::array<std::pair<Mode, std::string_view>, 3> kNames = {
    {{Mode::Podcast, "podcast"}, {Mode::Solo, "solo"}, {Mode::Battle, "battle"}}};

}  // namespace

std::string_view name(Mode mode) {
  for (const auto& [m, text] : kNames)
    if (m == mode) return text;
  // Reached only by a value outside the enumeration.
  return "solo";
}

std::optional<Mode> from_name(std::string_view text) {
  for (const auto& [m, known] : kNames)
    if (known == text) return m;
  return std::nullopt;
}

State state_of(Mode mode) {
  const bool on = mode != Mode::Podcast;
  return {mode, {on, on, on}};
}

std::expected<std::filesystem::path, std::string> path(shell::App& app) {
  auto dir = app.app_data_dir();
  if (!dir) return std::unexpected(std::move(dir.error()));
  return *dir / "show-mode.json";
}

Mode read_saved(const std::filesystem::path& file) {
  const auto text = base::read_file(file);
  if (!text) return Mode::Solo;
  const auto saved = json::read<Saved>(*text);
  return saved ? saved->mode : Mode::Solo;
}

// The first call makes the object, and later calls share it.
std::shared_ptr<Current> current_of(shell::App& app) { return app.state_or_make<Current>(); }

void set_current(Current& current, Mode mode) { current.mode.store(mode); }
Mode current(const Current& current) { return current.mode.load(); }

}  // namespace showmode
