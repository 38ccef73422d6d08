/*
 * Gives the three world kinds, tunnel, prism field and march world, one common interface for their
 * looks, effects, palette slots, palette settings and checks. Each kind has its own free
 * functions, and the WorldLogic methods visit the held pointer and call the overload for its type.
 * The scene-wide palette lookup at the end goes through the same interface. Nothing is copied from
 * the records, so results that are pointers stay valid only as long as the scene they came from.
 */
#include "core/world_logic.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "checks.hpp"
#include "core/march.hpp"
#include "core/march_cube.hpp"
#include "core/march_moves.hpp"
#include "core/march_params.hpp"
#include "core/prism.hpp"
#include "core/scene.hpp"
#include "core/tunnel.hpp"

namespace core::worlds {
namespace {

using checks::fail;
using checks::within;

// Looks are 0..3 in both the tunnel and the prism field; messages name the count.
constexpr std::size_t kLookCount = 4;
// The one look a held tunnel may not use.
constexpr std::size_t kStarLook = 3;
// Targets a drive may name besides the march parameters; they appear in this order in the error
// message.
constexpr std::array<std::string_view, 4> kDriveActions{"twist", "scramble", "solve", "preset"};

bool is_param(std::string_view name) { return march::param_number(name).has_value(); }

// Built from the parameter table, so the messages list new parameters without an edit here.
std::string param_names() {
  std::vector<std::string_view> names;
  for (const march::Param& p : march::kParams) names.push_back(p.name);
  return fmt::format("{}", fmt::join(names, ", "));
}


// The cube size must be the one derived from this same world, because the drive's moves are parsed
// against it.
std::expected<void, std::string> validate_drive(const march::Drive& drive, const march::MarchWorld& world,
                                                std::uint8_t cube) {
  const bool action = std::find(kDriveActions.begin(), kDriveActions.end(), drive.to) != kDriveActions.end();
  if (!action && !is_param(drive.to))
    return fail(fmt::format("march_world: drive target {} is not one of: {}, {}", drive.to,
                            fmt::join(kDriveActions, ", "), param_names()));
  if (!(std::isfinite(drive.every) && drive.every >= 0.0f && drive.ms >= 0.0f && std::isfinite(drive.offset)))
    return fail(fmt::format("march_world: drive to {} : every and ms must be 0 or more", drive.to));
  // An action, or a parameter drive with a positive ms, needs something to set it off. A drive to
  // "twist" with every 0 and no from is refused; a parameter drive with ms 0 may have neither.
  const bool fires = action || drive.ms > 0.0f;
  if (fires && drive.every == 0.0f && !drive.from)
    return fail(fmt::format("march_world: drive to {}, fires on nothing: give it `every` or `from`", drive.to));
  // Parsed only to find errors; the resulting moves are thrown away.
  if (auto moves = march_motion::parse_moves(drive.moves, cube); !moves)
    return fail(fmt::format("march_world: drive to {}: {}", drive.to, moves.error()));
  // Presets are looked up by name in the same world, so renaming one there breaks each drive that
  // lists it.
  for (const std::string& preset : drive.presets)
    if (!world.presets.contains(preset))
      return fail(fmt::format("march_world: drive to {}: no preset {}", drive.to, preset));
  return {};
}

}  // namespace

std::vector<std::size_t> slots(const tunnel::FractalTunnel& tunnel) {
  return {tunnel.colors.begin(), tunnel.colors.end()};
}

std::vector<std::size_t> slots(const prism::PrismField& field) { return {field.colors.begin(), field.colors.end()}; }

// The second color set follows the first, so positions from colors.size() onward belong to
// colors_b. Repeated slots are kept.
std::vector<std::size_t> slots(const march::MarchWorld& world) {
  std::vector<std::size_t> used(world.colors.begin(), world.colors.end());
  used.insert(used.end(), world.colors_b.begin(), world.colors_b.end());
  return used;
}

const fx_channels::Palettes* palette_settings(const tunnel::FractalTunnel& tunnel) { return &tunnel.palettes; }

const fx_channels::Palettes* palette_settings(const prism::PrismField& field) { return &field.palettes; }

// Null tells callers that this kind has no palette settings; palettes_with_seed skips such worlds.
const fx_channels::Palettes* palette_settings(const march::MarchWorld&) { return nullptr; }

std::expected<void, std::string> validate(const tunnel::FractalTunnel& tunnel) {
  if (tunnel.look >= kLookCount)
    return fail(fmt::format("fractal_tunnel: look {} is not one of 0..{}", tunnel.look, kLookCount));
  if (!(tunnel.spacing > 0.05f && tunnel.radius > 0.1f))
    return fail("fractal_tunnel: spacing and radius must be positive");
  // These rules apply only to a held tunnel; its start must lie strictly above 0.
  if (tunnel.held) {
    if (tunnel.look == kStarLook) return fail("fractal_tunnel: a held tunnel has no star look");
    if (!(tunnel.held->start > 0.0f && within(tunnel.held->quiet, 0.0f, 1.0f)))
      return fail("fractal_tunnel: held.start must be positive, held.quiet in [0, 1]");
  }
  return {};
}

// The glitch settings are checked even when the amount is 0, so a disabled glitch still needs
// valid values.
std::expected<void, std::string> validate(const prism::PrismField& field) {
  if (field.look >= kLookCount)
    return fail(fmt::format("prism_field: look {} is not one of 0..{}", field.look, kLookCount));
  // inner may be 0, but outer must be strictly larger, so the field cannot have zero depth.
  if (!(field.spacing > 0.05f && field.inner >= 0.0f && field.outer > field.inner && field.size > 0.01f))
    return fail("prism_field: spacing and size must be positive and outer > inner");
  const prism::PrismGlitch& glitch = field.glitch;
  const bool gains_in_range =
      std::all_of(glitch.bands.begin(), glitch.bands.end(), [](float gain) { return within(gain, 0.0f, 2.0f); });
  if (!(within(glitch.amount, 0.0f, 1.0f) && glitch.slices >= 2 && glitch.slices <= 32 && gains_in_range))
    return fail("prism_field: glitch amount 0..1, slices 2..32, band gains 0..2");
  if (!(within(glitch.offset, 0.0f, 4.0f) && within(glitch.split, 0.0f, 1.0f) && within(glitch.blocks, 0.0f, 1.0f) &&
        within(glitch.rate, 0.25f, 1.0f) && glitch.quiet[1] > 0.0f && within(field.quiet_size, 0.0f, 1.0f)))
    return fail(
        "prism_field: glitch offset 0..4, split 0..1, blocks 0..1, rate 0.25..1, quiet span > 0, quiet_size 0..1");
  return {};
}

// Names are checked before base() is used for the cube size, and the drives come after that
// because they need both the size and the preset table.
std::expected<void, std::string> validate(const march::MarchWorld& world) {
  if (world.form >= march::kForms.size())
    return fail(fmt::format("march_world: form {} is not one of 0..{} ({})", world.form, march::kForms.size() - 1,
                            fmt::join(march::kForms, ", ")));
  for (const auto& [name, value] : world.params)
    if (!is_param(name)) return fail(fmt::format("march_world: param {} is not one of: {}", name, param_names()));
  // Preset parameters follow the same name rule as the world's own, and the message adds the
  // preset so the entry can be found.
  for (const auto& [preset_name, preset] : world.presets)
    for (const auto& [name, value] : preset.params)
      if (!is_param(name))
        return fail(fmt::format("march_world: preset {} param {} is not one of: {}", preset_name, name, param_names()));
  // The lookup is dereferenced without a test, so the parameter table must keep an entry called
  // "grid".
  const std::uint8_t cube = march_motion::cube_size(world.base()[*march::param_number("grid")]);
  for (const march::Drive& drive : world.drives)
    if (auto checked = validate_drive(drive, world, cube); !checked) return checked;
  // The negated comparison refuses NaN as well as zero and negative sizes.
  if (!(world.size > 0.0f)) return fail("march_world: size must be positive");
  return {};
}

// Empty for an element that is not a world, so callers can try it on any element.
std::optional<WorldLogic> WorldLogic::of(const scene::Element& element) {
  if (const std::optional<WorldRef> world = world_of(element)) return WorldLogic(*world);
  return std::nullopt;
}

// The worlds:: prefix is needed here and in the methods below: without it the name would find the
// member function itself, which takes no argument.
std::span<const std::string_view> WorldLogic::looks() const {
  return std::visit([](const auto* record) { return worlds::looks(*record); }, world_);
}

std::span<const std::string_view> WorldLogic::effects() const {
  return std::visit([](const auto* record) { return worlds::effects(*record); }, world_);
}

const fx_channels::Palettes* WorldLogic::palette_settings() const {
  return std::visit([](const auto* record) { return worlds::palette_settings(*record); }, world_);
}

std::vector<std::size_t> WorldLogic::slots() const {
  return std::visit([](const auto* record) { return worlds::slots(*record); }, world_);
}

std::expected<void, std::string> WorldLogic::validate() const {
  return std::visit([](const auto* record) { return worlds::validate(*record); }, world_);
}

// The same choice as palettes_with_seed without the seed; null when no world in the scene has its
// palettes enabled.
const fx_channels::Palettes* palettes(const scene::Scene& scene) {
  const std::optional<ScenePalettes> found = palettes_with_seed(scene);
  return found ? found->settings : nullptr;
}

// The first world in element order whose palettes are enabled decides for the whole scene. If a
// tunnel with disabled palettes comes before a prism field with enabled ones, the field's settings
// and seed are returned. The settings pointer refers into the scene.
std::optional<ScenePalettes> palettes_with_seed(const scene::Scene& scene) {
  for (const scene::Element& element : scene.elements) {
    const std::optional<WorldRef> world = world_of(element);
    if (!world) continue;
    const fx_channels::Palettes* settings = WorldLogic(*world).palette_settings();
    // The null test must come before the flag, since a march world has no settings to read.
    if (!settings || !settings->enabled) continue;
    // Only the worlds with palette settings (the tunnel and the prism field) carry a seed.
    const std::uint64_t seed = std::visit(
        [](const auto* record) -> std::uint64_t {
          if constexpr (requires { record->seed; }) return record->seed;
          return 0;
        },
        *world);
    return ScenePalettes{settings, seed};
  }
  return std::nullopt;
}

}  // namespace core::worlds
