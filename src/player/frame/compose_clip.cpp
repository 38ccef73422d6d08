/*
 * Builds one output picture from the bottom up: backdrop, camera or standby card, clip, scene,
 * overlay, and then converts it to NV12. The order of the steps is the stacking order. An error
 * can leave the BGRA buffer partly drawn.
 */
#include "player/frame/compose_clip.hpp"

#include "player/frame/blend.hpp"
#include "player/frame/camera_draw.hpp"
#include "player/frame/card.hpp"
#include "player/frame/cover.hpp"
#include "player/frame/output.hpp"
#include "vcam_core/nv12.hpp"

namespace player::frame {

std::expected<bool, std::string> compose_clip(std::vector<std::uint8_t>& bgra, std::vector<std::uint8_t>& nv12,
                                              const FrameInputs& in, look::CameraLayer& layer) {
  // A backdrop or scene alone does not count as something to draw; both buffers are then left
  // untouched.
  if (!in.camera && in.overlay.empty() && !in.clip.frame) return false;
  const bool has_back = in.back.size() == kBgraBytes;
  if (has_back)
    bgra.assign(in.back.begin(), in.back.end());
  else
    bgra.resize(kBgraBytes);  // every pixel is written below: camera, card or black

  // A hidden camera leaves the backdrop bare, while a shown camera without a frame gets the
  // standby card, which covers the backdrop completely.
  if (!in.camera_shown) {
    if (!has_back) fill_opaque_black(bgra);
  } else if (in.camera) {
    if (!in.camera->is_full_bgra()) return std::unexpected(std::string("camera layer needs a full BGRA frame"));
    draw_camera(bgra, *in.camera, layer, has_back);
  } else if (auto drawn = draw_cover(bgra, standby_card(), 255, false); !drawn) {
    return std::unexpected(drawn.error());
  }

  if (const auto* clip = in.clip.frame) {
    // Light-on-black takes its transparency from brightness; the other modes share draw_cover,
    // which keys only for Green.
    auto drawn = in.clip.key == ClipKey::LightOnBlack
                     ? draw_light_on_black(bgra, *clip, in.clip.opacity)
                     : draw_cover(bgra, *clip, in.clip.opacity, in.clip.key == ClipKey::Green);
    if (!drawn) return std::unexpected(drawn.error());
  }

  // Pictures of any other size, empty ones included, are skipped without an error. The overlay is
  // RGBA and needs its bytes swapped, the scene does not.
  if (in.scene.size() == kBgraBytes) blend_bgra_over(bgra, in.scene);
  if (in.overlay.size() == kBgraBytes) blend_rgba_over(bgra, in.overlay);

  if (auto converted = vcam_core::bgra_to_nv12(bgra, kWidth, kHeight, nv12); !converted)
    return std::unexpected(converted.error());
  return true;
}

}  // namespace player::frame
