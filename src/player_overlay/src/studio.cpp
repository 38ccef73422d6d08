// The painter as the studio runs it, with its real neighbours.
#include <chrono>

#include "caption_out/follow.hpp"
#include "caption_out/output.hpp"
#include "library/library.hpp"
#include "player_overlay/picture_cache.hpp"
#include "player_overlay/service.hpp"
#include "powers/board.hpp"
#include "powers/effect.hpp"
#include "powers/powers.hpp"
#include "shell/app.hpp"
#include "show_out/card/paint.hpp"
#include "show_out/show.hpp"
#include "stage/stage.hpp"

namespace player_overlay {
namespace {

// The cache's lookup, or none without a data folder.
stage_overlay::PictureLookup picture_cache(shell::App& app, const std::shared_ptr<stage::Stage>& stage) {
  auto data_dir = app.app_data_dir();
  const auto studio = app.try_state<library::Zovuzo>();
  if (!data_dir || !studio) return {};
  const std::weak_ptr<stage::Stage> weak = stage;
  auto cache = Pictures::make({.folder = *data_dir / "stage-images",
                                   .api = studio->api,
                                   .gallery = stage->gifts().dir(),
                                   .ready =
                                       [weak] {
                                         if (const auto held = weak.lock()) held->touch();
                                       },
                                   .executor = app.runtime().executor()});
  return [cache](std::string_view link) { return cache->get(link); };
}

Layers studio_layers(shell::App& app) {
  Layers layers;
  layers.show_present = [output = show_out::output_of(app)] { return show_out::running(*output); };
  if (const auto board = app.try_state<powers::board::State>()) {
    layers.powers_tick = [board](std::uint64_t now) { return powers::tick(*board, now); };
    layers.announce = [board](const powers::model::PowerState& state) { powers::announce(*board->links(), state); };
  }
  layers.effect_picture = [&app]() -> const powers::effect::Picture* {
    const auto& picture = powers::effect::picture(app);
    return picture ? &*picture : nullptr;
  };
  layers.card_shown = [cards = show_out::cards_of(app)](show_out::card::Slot slot, std::uint64_t now_ms) {
    return show_out::card::shown(*cards, slot, now_ms);
  };
  layers.card_paint = [](std::vector<std::uint8_t>& canvas, const show_out::card::Shown& shown, std::uint64_t now) {
    show_out::card::paint(canvas, kWidth, kHeight, shown.card, shown.set_ms, now, shown.fade);
  };
  const std::shared_ptr<caption_out::Output> captions = caption_out::output_of(app);
  layers.captions.visible = [captions] { return captions->visible(caption_out::wall_us()); };
  layers.captions.place = [captions](const std::optional<stage_overlay::model::OverlayLayout>& layout) {
    captions->place_layout(layout ? &*layout : nullptr);
  };
  layers.captions.paint = [captions](std::vector<std::uint8_t>& canvas, std::uint32_t width, std::uint32_t height,
                                     std::uint64_t now_us) { captions->paint(canvas, width, height, now_us); };
  return layers;
}

}  // namespace

std::expected<void, std::string> start(shell::App& app, std::shared_ptr<player::compose::OverlaySlot> slot) {
  const auto stage = app.try_state<stage::Stage>();
  if (!stage) return std::unexpected(std::string("overlay painter not started: no stage"));
  StageLink link{.wait_change = [stage](std::uint64_t last, std::optional<std::chrono::milliseconds> timeout) {
                   return stage->wait_change(last, timeout);
                 },
                 .overlay_input = [stage] { return stage->overlay_input(); }};
  auto painter = std::make_unique<Painter>(std::move(link), studio_layers(app), base::system_clock(),
                                           picture_cache(app, stage), std::move(slot));
  // New caption words wake the painter, which otherwise sleeps on the stage.
  caption_out::output_of(app)->on_view_change([weak = std::weak_ptr<stage::Stage>(stage)] {
    if (const auto held = weak.lock()) held->touch();
  });
  auto service = Service::run(std::move(painter), [stage] { stage->touch(); });

  if (!service) return std::unexpected(std::move(service.error()));
  app.manage(std::move(*service));
  return {};
}

void stop(shell::App& app) {
  if (const auto service = app.try_state<Service>()) service->stop();
}

}  // namespace player_overlay
