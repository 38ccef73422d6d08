/*
 * Builds the stage's layers and stacks them into each frame. One offscreen texture is shared
 * through two views: the 3-D renderer and the battle scene draw into the sRGB view, and the
 * composite reads the plain one. The battle and now-playing setters only store their input and
 * submit an overlay request; `frame` picks up the painted picture later through `take_overlay`. A
 * failed hint, battle scene or overlay painting is queued as text and the frame goes on, while a
 * failure of the renderer, an overlay upload or the composite ends the frame and is returned.
 */
#include "renderer/stage_engine.hpp"

#include <fmt/format.h>

#include "renderer/layer_upload.hpp"
#include "renderer/overlay/hint_picture.hpp"
#include "renderer/overlay/repaint.hpp"
#include "renderer/steady_clock.hpp"

namespace renderer {
namespace {

constexpr const char* kEngineLabel = "stage engine";

// The 3-D renderer's failures, named as its own.
std::unexpected<std::string> renderer_failed(const std::string& error) {
  return std::unexpected(fmt::format("renderer: {}", error));
}

}  // namespace

std::expected<StageEngine, std::string> StageEngine::create(const gpu::Gpu& gpu, std::uint32_t width,
                                                            std::uint32_t height, gpu::TextureFormat surface_format,
                                                            bool blocking,
                                                            std::unique_ptr<render::Renderer> renderer,
                                                            video::VideoOpener open_video) {
  StageEngine engine;
  engine.openers_ = std::make_unique<video::OpenerThreads>(std::move(open_video));
  auto composite = Composite::create(gpu.device, surface_format);
  if (!composite) return std::unexpected(composite.error());
  engine.composite_ = std::move(*composite);
  if (!renderer) {
    auto made = render::Renderer::create(gpu, width, height);
    if (!made) return renderer_failed(made.error());
    renderer = std::move(*made);
  }
  engine.renderer_ = std::move(renderer);
  // A renderer passed in by the caller may have been made for another size, so it is brought to
  // the target's size here.
  if (auto sized = engine.renderer_->resize(gpu, width, height); !sized) return renderer_failed(sized.error());
  engine.blocking_ = blocking;
  engine.overlay_ = std::make_unique<overlay::OverlayLayer>();
  auto converter = ::video::gpu::Nv12Converter::create(gpu.device, gpu::TextureFormat::Rgba8Unorm);
  if (!converter) return std::unexpected(converter.error());
  engine.converter_ = std::move(*converter);
  // Comes after the composite is in place, because it binds the new texture into it.
  if (auto made = engine.make_engine_target(gpu, width, height); !made) return std::unexpected(made.error());
  return engine;
}

std::expected<void, std::string> StageEngine::make_engine_target(const gpu::Gpu& gpu, std::uint32_t width,
                                                                 std::uint32_t height) {
  auto failed = [](const gpu::Error& error) { return std::unexpected(fmt::format("{}: {}", kEngineLabel, error.message)); };
  // The plain format in the last list is needed for the second view below: a view may differ from
  // its texture's format only if that format was named at creation.
  auto target = gpu.device.create_texture({kEngineLabel,
                                           {width, height, 1},
                                           1,
                                           1,
                                           gpu::TextureDimension::D2,
                                           gpu::TextureFormat::Rgba8UnormSrgb,
                                           gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::TextureBinding,
                                           {gpu::TextureFormat::Rgba8Unorm}});
  if (!target) return failed(target.error());
  auto view = target->create_view({kEngineLabel});
  if (!view) return failed(view.error());
  // The renderer's sRGB target encodes; the composite reads the encoded bytes
  // unchanged, so every layer blends in display values.
  gpu::TextureViewDescriptor unencoded;
  unencoded.label = kEngineLabel;
  unencoded.format = gpu::TextureFormat::Rgba8Unorm;
  auto layer = target->create_view(unencoded);
  if (!layer) return failed(layer.error());
  if (auto bound = composite_.bind(gpu.device, LayerSlot::Engine, *layer); !bound) return bound;
  // Stored only after the last step that can fail, so texture, views and `size_` change together
  // or not at all.
  engine_target_ = *target;
  engine_view_ = *view;
  engine_layer_ = *layer;
  size_ = {width, height};
  return {};
}

std::expected<void, std::string> StageEngine::resize(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height) {
  if (auto sized = renderer_->resize(gpu, width, height); !sized) return renderer_failed(sized.error());
  if (auto made = make_engine_target(gpu, width, height); !made) return made;
  // The hint is painted for `size_`, so this must follow `make_engine_target`. `hint_since` stays
  // untouched: a resize does not make the hint last longer.
  if (hint_shown) show_hint(gpu);
  return {};
}

// A world keeps showing during a battle; only the nickname scene gives way to it.
EngineLayer StageEngine::engine_layer() const {
  switch (scene_mode_) {
    case SceneMode::WorldClassic:
    case SceneMode::WorldCinematic: return EngineLayer::World;
    case SceneMode::NicknameScene:
      return battle_hides_nickname() ? EngineLayer::Hidden : EngineLayer::NicknameScene;
    case SceneMode::None: break;
  }
  return EngineLayer::Hidden;
}

bool StageEngine::battle_hides_nickname() const {
  return renderer::battle_hides_nickname(battle_screens_, nickname_in_battle_, battle_);
}

// Null unless the shield is open. The pointer leads into `shield_`, so it must not be kept past a
// change of that state.
const video::VideoLayer* StageEngine::shield_layer() const {
  const auto* open = std::get_if<ShieldOpen>(&shield_);
  return open ? &open->layer : nullptr;
}

std::expected<void, std::string> StageEngine::frame(const gpu::Gpu& gpu, const gpu::TextureView& target, float t) {
  update_text(gpu, t);
  poll_loop(gpu, t);
  // The two flags record whether a new video picture was uploaded; they decide further down
  // whether a conversion is encoded.
  const bool loop_uploaded = advance_loop(gpu, t);
  const bool shield_uploaded = advance_shield(gpu, t);
  const EngineLayer engine = engine_layer();
  // Taken even when the engine layer is hidden, because the battle scene uses the same input.
  const core::features::MusicFrame input = steady_music_frame(t);
  if (engine != EngineLayer::Hidden) {
    if (auto drawn = renderer_->render(gpu, input, engine_view_); !drawn) return renderer_failed(drawn.error());
  }
  // Runs after the renderer because both draw into `engine_view_`; in the other order the renderer
  // would draw over the battle.
  if (battle3d::battle_scene_due(battle_screens_, battle_style_, battle_ ? &*battle_ : nullptr, world_mode(),
                                 layout_.has_value()))
    draw_battle_scene(gpu, input);
  else
    battle_scene_failed_.reset();  // whatever is due next is another battle
  // This overlay can fall due by the clock, with no message to trigger it. It is submitted before
  // `take_overlay` so that a blocking run can show it in this same frame.
  if (battle_timer_due(classic_track_, battle_, overlay::unix_now_ms())) refresh_overlay();
  if (auto taken = take_overlay(gpu); !taken) return taken;

  LayerInputs inputs;
  inputs.target = size_;
  inputs.mirror = mirror_;
  inputs.nickname_size = nickname_size_;
  inputs.glitch = glitch_;
  if (loop_) inputs.loop = loop_->shown_size();
  inputs.engine = engine;
  // Uses the same test as the nickname scene, so shield and nickname leave and return together.
  if (const video::VideoLayer* shield = shield_layer(); shield && !battle_hides_nickname())
    inputs.shield = shield->shown_size();
  inputs.overlay = overlay_content_;
  inputs.hint_shown = hint_shown;
  inputs.hint_since = hint_since;
  const LayerRecords layers = plan_layers(inputs, t);

  gpu::CommandEncoder encoder = gpu.device.create_command_encoder();
  // Without a new upload, the picture converted in an earlier frame is used again. The conversions
  // go into the encoder ahead of the composite, which then reads the new picture. A set flag must
  // mean that the layer exists, as neither is checked here.
  if (loop_uploaded) converter_->convert(encoder, loop_->planes(), loop_->picture());
  if (shield_uploaded) converter_->convert(encoder, shield_layer()->planes(), shield_layer()->picture());
  if (auto encoded = composite_.encode(gpu.queue, encoder, target, layers); !encoded) return encoded;
  auto commands = encoder.finish();
  if (!commands) return std::unexpected(fmt::format("stage composite: {}", commands.error().message));
  if (auto submitted = gpu.queue.submit(*commands); !submitted)
    return std::unexpected(fmt::format("stage composite: {}", submitted.error().message));
  return {};
}

// Needs `battle_` and `layout_` to be set, which `frame` leaves to `battle_scene_due`. If battle A
// fails, its id is remembered and its later frames return at once; battle B has another id, so the
// mark is cleared and the scene is tried again.
void StageEngine::draw_battle_scene(const gpu::Gpu& gpu, const core::features::MusicFrame& input) {
  // One error a battle, not one a frame.
  if (battle_scene_failed_ == battle_->battle_id) return;
  battle_scene_failed_.reset();
  const auto failed = [&](const std::string& error) {
    pending_errors_.push_back(fmt::format("battle scene: {}", error));
    battle_scene_failed_ = battle_->battle_id;
    battle_scene_.reset();  // half drawn: the next battle starts from a new one
  };
  // Made when first needed and kept from frame to frame, until a failure drops it.
  if (!battle_scene_) {
    auto made = make_battle_scene_(gpu);
    if (!made) return failed(made.error());
    battle_scene_ = std::move(*made);
  }
  auto drawn = battle_scene_->render(gpu, engine_view_, size_.width, size_.height, *layout_, *battle_, input,
                                     overlay::unix_now_ms(), blocking_);
  if (!drawn) failed(drawn.error());
}

std::expected<void, std::string> StageEngine::take_overlay(const gpu::Gpu& gpu) {
  // With no request there is nothing to show, so a picture from before is hidden as well.
  if (!overlay_->last_request()) {
    overlay_content_ = false;
    return {};
  }
  auto taken = overlay_->take(blocking_);
  if (!taken) return {};  // the last picture stays
  if (const auto* error = std::get_if<std::string>(&*taken)) {
    pending_errors_.push_back(fmt::format("overlay: {}", *error));
    // A failed painting hides the overlay instead of leaving an outdated picture up; the next
    // picture that uploads shows it again.
    overlay_content_ = false;
    return {};
  }
  if (auto uploaded = upload_picture(gpu, composite_, LayerSlot::Overlay, "stage overlay",
                                     std::get<overlay::OverlayPicture>(*taken), overlay_texture_);
      !uploaded)
    return uploaded;
  overlay_content_ = true;
  return {};
}

void StageEngine::refresh_overlay() {
  // Filled by position: `battle_screens_` and `nickname_in_battle_` are both bools, so swapping
  // them would still compile.
  const OverlayInputs inputs{battle_, now_playing_, layout_, flat_nickname_, battle_screens_, nickname_in_battle_,
                             battle_style_, world_mode()};
  overlay_->submit(renderer::overlay_request(inputs, classic_track_, overlay::unix_now_ms()));
}

bool StageEngine::show_hint(const gpu::Gpu& gpu) {
  auto picture = overlay::hint_picture(size_.width, size_.height);
  gpu::Texture banner;  // a new texture for every hint
  // A picture that could not be made is turned into the same result as a failed upload, so one
  // branch below reports both.
  auto uploaded = picture ? upload_picture(gpu, composite_, LayerSlot::Hint, "stage banner", *picture, banner)
                          : std::expected<void, std::string>(std::unexpected(picture.error()));
  if (!uploaded) {
    pending_errors_.push_back(fmt::format("full screen hint: {}", uploaded.error()));
    return false;
  }
  // Replaced only on success; after a failure the member still holds the earlier texture.
  hint_texture_ = banner;
  return true;
}

void StageEngine::set_battle(stage_overlay::model::BattleState battle) {
  battle_ = std::move(battle);
  refresh_overlay();
}

void StageEngine::set_now_playing(std::optional<stage_overlay::model::NowPlaying> now_playing) {
  now_playing_ = std::move(now_playing);
  refresh_overlay();
}

std::vector<std::string> StageEngine::take_errors() { return std::exchange(pending_errors_, {}); }

}  // namespace renderer
