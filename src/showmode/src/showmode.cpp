#include "showmode/showmode.hpp"

#include <array>
#include <utility>

#include "base/files.hpp"
#include "json/json.hpp"
#include "shell/app.hpp"

namespace showmode {
namespace {

constexpr std::array<std::pair<Mode, std::string_view>, 3> kNames = {
    {{Mode::Podcast, "podcast"}, {Mode::Solo, "solo"}, {Mode::Battle, "battle"}}};

std::atomic<Mode> MODE{Mode::Solo};

}  // namespace

std::atomic<bool> IN_BATTLE{false};

std::string_view name(Mode mode) {
  for (const auto& [m, text] : kNames)
    if (m == mode) return text;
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

void set_current(Mode mode) { MODE.store(mode); }
Mode current() { return MODE.load(); }

}  // namespace showmode
