// Settings messages on the stage engine: the background they name, the
// shield video, and the order in which a message is committed. A refused
// background changes nothing; a loop is committed with its settings only once
// it has opened, and until then the stage shows what it showed.
#include <fmt/format.h>

#include "renderer/stage_engine.hpp"
#include "renderer/world/asset_paths.hpp"

namespace renderer {

namespace fs = std::filesystem;

// Takes one settings message. True means it was committed or is waiting for its loop, whose later
// failure is told only through pending_errors_; false means it was refused.
bool StageEngine::apply_settings(const gpu::Gpu& gpu, const Monitor& monitor, const fs::path& assets_dir, float t) {
  assets_dir_ = assets_dir;
  renderer_->set_assets_folder(assets_dir);
  const Background& background = monitor.background;
  // None ignores the id, so two messages without a background compare equal even when they carry
  // different leftover ids.
  const BackgroundKey key{assets_dir, background.kind,
                          background.kind == BackgroundKind::None ? std::string() : background.id};
  if (pending_loop_ && pending_loop_->key == key) {
    pending_loop_->monitor = monitor;  // the newest settings wait for the same loop
    return true;
  }
  // This background is already committed, so nothing is reloaded. Another loop still being opened
  // is given up, because this message is newer than the one that asked for it.
  if (background_ == key) {
    pending_loop_.reset();
    return commit_settings(gpu, monitor, KeepBackground{}, t);
  }
  switch (background.kind) {
    case BackgroundKind::None:
      pending_loop_.reset();
      return commit_settings(gpu, monitor, NoBackground{key}, t);
    case BackgroundKind::World: {
      // Loaded before the pending loop is reset, so a world that cannot be read leaves that loop
      // opening.
      auto world = world::load_world(assets_dir, background.id);
      if (!world) {
        pending_errors_.push_back(world.error());
        return false;
      }
      pending_loop_.reset();
      return commit_settings(gpu, monitor, WorldBackground{std::move(*world), key}, t);
    }
    case BackgroundKind::Loop: {
      auto file = world::media_path(assets_dir, "loops", "loop", background.id);
      if (!file) {
        pending_errors_.push_back(file.error());
        return false;
      }
      pending_loop_.reset();
      pending_loop_.emplace(PendingLoop{openers_->open(*file), monitor, key});
      // A blocking engine waits for the opener here, so the settings are committed or the error is
      // recorded before this call returns.
      if (blocking_) poll_loop(gpu, t);
      return true;
    }
  }
  return false;
}

// Takes the pending loop out before asking its opener, so that each outcome but NotYet leaves none
// behind and a failed open is reported once.
void StageEngine::poll_loop(const gpu::Gpu& gpu, float t) {
  if (!pending_loop_) return;
  PendingLoop pending = std::move(*pending_loop_);
  pending_loop_.reset();
  video::Collected collected = pending.opener.collect(blocking_);
  if (std::holds_alternative<video::NotYet>(collected)) {
    pending_loop_.emplace(std::move(pending));
    return;
  }
  if (std::holds_alternative<video::NoAnswer>(collected)) {
    pending_errors_.push_back("the loop did not open");
    return;
  }
  auto& answer = std::get<video::OpenAnswer>(collected);
  if (!answer) {
    pending_errors_.push_back(answer.error());
    return;
  }
  commit_settings(gpu, pending.monitor, LoopBackground{std::move(*answer), std::move(pending.key)}, t);
}

// The background goes first because it is the step that can refuse. Once it has succeeded, the
// rest of the message is taken over and the call returns true.
bool StageEngine::commit_settings(const gpu::Gpu& gpu, const Monitor& monitor, PreparedBackground background,
                                  float t) {
  const bool keep = std::holds_alternative<KeepBackground>(background);
  if (!commit_background(gpu, background, t)) return false;
  if (!keep) {
    // commit_loop may have moved the video out of the variant by now, but the key is still in
    // place. KeepBackground does not get here, so background_ then holds on to its old key.
    background_ = std::visit(
        [](auto& prepared) -> std::optional<BackgroundKey> {
          if constexpr (requires { prepared.key; }) return std::move(prepared.key);
          return std::nullopt;
        },
        background);
  }
  commit_shield(monitor.nickname);
  present_nickname(gpu, monitor.nickname, !keep);
  battle_screens_ = monitor.battle;
  nickname_in_battle_ = monitor.nickname_in_battle;
  mirror_ = monitor.mirror;
  battle_style_ = monitor.battle_style;
  nickname_size_ = monitor.nickname.size;
  layout_ = monitor.layout;
  committed_ = monitor;
  update_text(gpu, t);
  refresh_overlay();
  return true;
}

// KeepBackground matches no branch and succeeds with the scene and the loop untouched.
bool StageEngine::commit_background(const gpu::Gpu& gpu, PreparedBackground& background, float t) {
  if (std::holds_alternative<NoBackground>(background)) {
    drop_loop();
    scene_mode_ = SceneMode::None;
  } else if (auto* world = std::get_if<WorldBackground>(&background)) {
    return commit_world(gpu, *world);
  } else if (auto* loop = std::get_if<LoopBackground>(&background)) {
    return commit_loop(gpu, *loop, t);
  }
  return true;
}

bool StageEngine::commit_world(const gpu::Gpu& gpu, const WorldBackground& world) {
  const std::string& id = world.key.id;
  const core::scene::Scene& scene = world.world.scene;
  // A world that cannot be warmed is still shown; its first frames may stall.
  if (auto warmed = renderer_->prewarm(gpu, scene, world.world.dir); !warmed)
    pending_errors_.push_back(fmt::format("world {} prewarm: {}", id, warmed.error()));
  // On failure no key stays in background_, so the same world sent again is loaded anew instead of
  // passing for the one already shown.
  if (auto set = renderer_->set_scene(gpu, scene, world.world.dir); !set) {
    pending_errors_.push_back(fmt::format("world {}: {}", id, set.error()));
    scene_mode_ = SceneMode::None;
    background_.reset();
    return false;
  }
  // Without its pipelines compiled ahead the first frame compiles them.
  if (auto compiled = renderer_->prewarm_pipes(gpu, kEngineFormat); !compiled)
    pending_errors_.push_back(fmt::format("world {} prewarm: {}", id, compiled.error()));
  drop_loop();
  scene_mode_ = scene.cinematic() ? SceneMode::WorldCinematic : SceneMode::WorldClassic;
  return true;
}

// The size is checked before the layer's GPU objects are made, and loop_ is replaced only after
// the new picture is bound, so an early return leaves the previous loop_ and scene mode in place.
bool StageEngine::commit_loop(const gpu::Gpu& gpu, LoopBackground& loop, float t) {
  if (auto fits = video::check_video_size(loop.video.info()); !fits) {
    pending_errors_.push_back(fits.error());
    return false;
  }
  auto layer = video::VideoLayer::create(gpu, *converter_, std::move(loop.video), "stage loop", t);
  auto bound = layer ? composite_.bind(gpu.device, LayerSlot::Loop, layer->picture())
                     : std::expected<void, std::string>(std::unexpected(layer.error()));
  if (!bound) {
    pending_errors_.push_back(bound.error());
    return false;
  }
  loop_ = std::move(*layer);
  scene_mode_ = SceneMode::None;
  return true;
}

// Works out which shield file should be playing. A hidden nickname, an empty shield name, a path
// that does not resolve and the file that failed last all mean none, and the current shield is
// dropped.
void StageEngine::commit_shield(const Nickname& nickname) {
  std::optional<fs::path> wanted;
  if (nickname.show && !nickname.shield.empty()) {
    auto file = world::media_path(assets_dir_, "shields", "shield", nickname.shield);
    if (!file) {
      pending_errors_.push_back(file.error());
    } else if (*file != failed_shield_) {
      wanted = std::move(*file);
    }
  }
  if (!wanted) {
    drop_shield();
    return;
  }
  // The same file goes on opening or playing; without this check each settings message would
  // restart the shield video.
  if (const fs::path* current = shield_file(); current && *current == *wanted) return;
  drop_shield();
  shield_ = ShieldOpening{openers_->open(*wanted), *wanted};
}

// The pointer leads into shield_ and dangles as soon as shield_ is assigned. It is null while
// there is no shield.
const fs::path* StageEngine::shield_file() const {
  if (const auto* opening = std::get_if<ShieldOpening>(&shield_)) return &opening->file;
  if (const auto* open = std::get_if<ShieldOpen>(&shield_)) return &open->file;
  return nullptr;
}

void StageEngine::drop_loop() {
  loop_.reset();
  composite_.unbind(LayerSlot::Loop);
}

void StageEngine::drop_shield() {
  shield_ = std::monostate{};
  composite_.unbind(LayerSlot::Shield);
}

// True only when the layer took a new frame; no loop, no news and a failure all give false.
bool StageEngine::advance_loop(const gpu::Gpu& gpu, float t) {
  if (!loop_) return false;
  auto advanced = loop_->advance(gpu, blocking_, t);
  if (advanced) return *advanced;
  // The key stays: the same settings again do not reopen a broken loop.
  pending_errors_.push_back(advanced.error());
  drop_loop();
  return false;
}

// Takes the shield from opening to open and, in the same call, asks for its first frame. A failure
// at any stage goes through shield_failed.
bool StageEngine::advance_shield(const gpu::Gpu& gpu, float t) {
  if (auto* opening = std::get_if<ShieldOpening>(&shield_)) {
    video::Collected collected = opening->opener.collect(blocking_);
    if (std::holds_alternative<video::NotYet>(collected)) return false;
    if (std::holds_alternative<video::NoAnswer>(collected)) {
      shield_failed(gpu, "did not open", t);
      return false;
    }
    auto& answer = std::get<video::OpenAnswer>(collected);
    if (!answer) {
      shield_failed(gpu, answer.error(), t);
      return false;
    }
    if (auto fits = video::check_video_size(answer->info()); !fits) {
      shield_failed(gpu, fits.error(), t);
      return false;
    }
    auto layer = video::VideoLayer::create(gpu, *converter_, std::move(*answer), "stage shield", t);
    auto bound = layer ? composite_.bind(gpu.device, LayerSlot::Shield, layer->picture())
                       : std::expected<void, std::string>(std::unexpected(layer.error()));
    if (!bound) {
      shield_failed(gpu, bound.error(), t);
      return false;
    }
    // Assigning shield_ destroys the ShieldOpening behind the pointer, so the file is taken out
    // first and the pointer is not used afterwards.
    fs::path file = std::move(opening->file);
    shield_ = ShieldOpen{std::move(*layer), std::move(file)};
  }
  auto* open = std::get_if<ShieldOpen>(&shield_);
  if (!open) return false;
  auto advanced = open->layer.advance(gpu, blocking_, t);
  if (advanced) return *advanced;
  shield_failed(gpu, advanced.error(), t);
  return false;
}

// Commits the last message again with its background kept. commit_shield then finds the path equal
// to failed_shield_ and wants no shield, which ends the chain instead of reopening the file. The
// message goes in as a copy because commit_settings assigns its argument to committed_.
void StageEngine::shield_failed(const gpu::Gpu& gpu, const std::string& text, float t) {
  pending_errors_.push_back(fmt::format("shield: {}", text));
  // Read before drop_shield, which clears the path.
  if (const fs::path* file = shield_file()) failed_shield_ = *file;
  drop_shield();
  // The failed file is no longer wanted, so the nickname takes its place.
  if (committed_) commit_settings(gpu, Monitor(*committed_), KeepBackground{}, t);
}

}  // namespace renderer
