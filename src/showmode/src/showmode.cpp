#include "showmode/showmode.hpp"

#include <array>
#include <atomic>
#include <utility>

#include "base/files.hpp"
#include "json/parse.hpp"
#include "shell/app.hpp"

namespace showmode {
namespace {

constexpr std::array<std::pair<Mode, std::string_view>, 3> kNames = {
    {{Mode::Podcast, "podcast"}, {Mode::Solo, "solo"}, {Mode::Battle, "battle"}}};

std::atomic<Mode> g_current{Mode::Solo};

}  // namespace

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

std::expected<std::filesystem::path, std::string> path(shell::App& app) {
  auto dir = app.app_data_dir();
  if (!dir) return std::unexpected(std::move(dir.error()));
  return *dir / "show-mode.json";
}

Mode read_saved(const std::filesystem::path& file) {
  const auto text = base::read_file(file);
  if (!text) return Mode::Solo;
  const auto value = json::parse(*text);
  if (!value) return Mode::Solo;
  const json::Object* record = value->if_object();
  const json::Value* mode = record ? record->find("mode") : nullptr;
  const std::string* mode_name = mode ? mode->if_string() : nullptr;
  if (!mode_name) return Mode::Solo;
  return from_name(*mode_name).value_or(Mode::Solo);
}

void set_current(Mode mode) { g_current.store(mode); }
Mode current() { return g_current.load(); }

}  // namespace showmode
