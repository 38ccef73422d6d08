// The checks a vfx or orbit element passes before its scene is accepted.
// A NaN fails the ranges; the bar trigger's period and the clearance are
// tested the other way round on purpose, so a NaN passes those two.
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "checks.hpp"
#include "core/orbit.hpp"
#include "core/vfx.hpp"

namespace core::vfx {
namespace {

using checks::fail;
using checks::within;

// Bounds the product of columns and rows, not each side: 32 x 32 is exactly 1024 and passes, 33 x
// 32 is 1056 and fails.
constexpr std::uint64_t kMaxAtlasFrames = 1024;
constexpr std::uint32_t kMaxOrbitBodies = 48;

}  // namespace

// Reports the first rule broken, in the order written. The ranges of the lattice and the chains
// are tested whatever the kind is, so unused settings must be valid too.
std::expected<void, std::string> Vfx::validate() const {
  if (kind == VfxKind::Flipbook && !src) return fail("vfx: a flipbook needs src (atlas PNG or a folder of PNG frames)");
  // Widened before the multiplication, so a huge grid cannot wrap round to a small frame count and
  // pass.
  const std::uint64_t frames_in_atlas = std::uint64_t{cols} * rows;
  if (cols == 0 || rows == 0 || frames_in_atlas > kMaxAtlasFrames)
    return fail(fmt::format("vfx: cols x rows must be 1..={}", kMaxAtlasFrames));
  // The negated form is what makes NaN fail; fps <= 0 || fps > 240 would let it through.
  if (!(fps > 0.0f && fps <= 240.0f)) return fail("vfx: fps must be in (0, 240]");
  if (!within(motion_strength, 0.0f, 1.0f)) return fail("vfx: motion_strength must be in [0, 1]");
  if (!within(pulse, 0.0f, 2.0f)) return fail("vfx: pulse must be in [0, 2]");
  // Applies only when both are given. The suffix test is case-sensitive, so a name ending in
  // ".PNG" is refused.
  if (motion && src && !std::string_view(*src).ends_with(".png"))
    return fail("vfx: motion needs src to be one atlas PNG");
  if (!(size > 0.0f && size <= 20.0f)) return fail("vfx: size must be in (0, 20]");
  if (!within(beam, 0.0f, 8.0f)) return fail("vfx: beam must be in [0, 8]");
  if (!within(flash.rim, 0.0f, 2.0f)) return fail("vfx: flash.rim must be in [0, 2]");
  if (lattice.rings < 2 || lattice.rings > 8 || !within(lattice.arc, 0.2f, 1.0f) || !within(lattice.tilt, 0.0f, 1.4f))
    return fail("vfx: lattice rings 2..8, arc [0.2, 1], tilt [0, 1.4]");
  if (chains.strands < 1 || chains.strands > 8 || !within(chains.link, 0.03f, 0.3f) || !within(chains.sway, 0.0f, 0.2f))
    return fail("vfx: chains strands 1..8, link [0.03, 0.3], sway [0, 0.2]");
  // The period matters only in bar mode; the other modes accept any value here.
  if (trigger.mode == VfxMode::Bar && trigger.every <= 0.0f) return fail("vfx: trigger.every must be positive");
  return {};
}

// A count of 0 passes, but kinds must still name at least one entry.
std::expected<void, std::string> Orbit::validate() const {
  if (count > kMaxOrbitBodies) return fail(fmt::format("orbit: count is at most {}", kMaxOrbitBodies));
  if (kinds.empty()) return fail("orbit: kinds is empty");
  // Equal ends are allowed and give a fixed radius: [1.2, 1.2] passes, [2.0, 1.5] does not.
  if (!(radius[0] >= 1.2f && radius[1] >= radius[0]))
    return fail("orbit: radius is (min >= 1.2 head radii, max >= min)");
  if (!(size[0] > 0.0f && size[1] >= size[0])) return fail("orbit: size is (min > 0, max >= min)");
  if (!within(tumble, 0.0f, 4.0f)) return fail("orbit: tumble must be in [0, 4] turns per 16 beats");
  if (clear < 0.8f) return fail("orbit: clear is at least 0.8 head radii (the face must stay clear)");
  return {};
}

}  // namespace core::vfx
