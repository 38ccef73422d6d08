/*
 * Turns the stage's camera value into a drawable model and paints that model and the power visual
 * onto one RGBA canvas. The value is parsed once for either reader: one hands out the layout
 * regardless of the enabled flag, the other requires the flag and fixes the canvas size. Drawing
 * starts from an empty canvas, allocates it when a layer needs it, and empties it again if every
 * byte stayed zero.
 */
#include "player_overlay/model.hpp"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "base/log.hpp"
#include "json/json.hpp"
#include "stage_overlay/power.hpp"
#include "stage_overlay/render.hpp"

namespace player_overlay {
namespace {

std::optional<stage_overlay::model::Camera> read_camera(const json::Value& camera) {
  if (!camera.is_object()) return std::nullopt;
  auto read = json::read<stage_overlay::model::Camera>(camera);
  if (!read) return std::nullopt;
  return std::move(*read);
}

stage_overlay::power::Card power_card(const powers::board::Card& card) {
  return {.design = card.design,
          .x = card.at[0],
          .y = card.at[1],
          .start = card.start,
          .duration = card.ms,
          .size = card.size,
          .entry = card.entry};
}

void draw_visual(const powers::board::Visual& visual, const powers::effect::Picture* effect, std::uint64_t now_ms,
                 std::vector<std::uint8_t>& canvas) {
  if (const auto* card = std::get_if<powers::board::Card>(&visual)) {
    stage_overlay::power::draw(canvas, kWidth, kHeight, power_card(*card), now_ms);
  } else if (effect) {
    // The visual is a card or a pulse, so the get cannot throw here. A pulse without its picture
    // paints nothing.
    powers::effect::paint(canvas, *effect, powers::effect::pulse_opacity(std::get<powers::board::Pulse>(visual), now_ms));
  }
}

}  // namespace

std::optional<stage_overlay::model::OverlayLayout> camera_layout(const json::Value& camera) {
  auto read = read_camera(camera);
  if (!read) return std::nullopt;
  return std::move(read->layout);
}

std::optional<Model> input(const json::Value& camera, const std::optional<stage_overlay::model::BattleState>& battle,
                           const std::optional<stage_overlay::model::NowPlaying>& now_playing) {
  auto read = read_camera(camera);
  if (!read || !read->enabled) return std::nullopt;
  Model model{.battle = battle, .layout = std::move(read->layout), .now_playing = now_playing};
  // Overrides whatever size the document carries, so the layout matches the buffer of kCanvasBytes
  // that draw allocates.
  model.layout.canvas.w = kWidth;
  model.layout.canvas.h = kHeight;
  return model;
}

void draw(const Model* model, const powers::board::Visual* visual, const powers::effect::Picture* effect,
          std::uint64_t now_ms, const stage_overlay::PictureLookup& pictures, std::vector<std::uint8_t>& canvas) {
  canvas.clear();
  if (model) {
    canvas.assign(kCanvasBytes, 0);
    auto drawn = stage_overlay::render_playing(model->layout, model->battle, model->now_playing, now_ms, pictures, canvas);
    if (!drawn) {
      base::log_error(fmt::format("camera overlay not drawn: {}", drawn.error().debug()));
      // A failed render may have painted part of the layout; wiping it keeps the power visual from
      // landing on a fragment.
      std::fill(canvas.begin(), canvas.end(), 0);
    }
  }
  if (!visual) {
    // Fully transparent output becomes an empty canvas, the agreed sign that nothing shows.
    if (std::all_of(canvas.begin(), canvas.end(), [](std::uint8_t b) { return b == 0; })) canvas.clear();
    return;
  }
  // Without a model no buffer exists yet; with one, the visual goes over the layout.
  if (canvas.empty()) canvas.assign(kCanvasBytes, 0);
  draw_visual(*visual, effect, now_ms, canvas);
  if (std::all_of(canvas.begin(), canvas.end(), [](std::uint8_t b) { return b == 0; })) canvas.clear();
}

}  // namespace player_overlay
