// How the nickname shows: as 3-D text in a cinematic world or in the
// nickname scene of its own, flat in the overlay, or not at all when a shield
// video takes its place or the battle hides it.
#include "renderer/nickname_presentation.hpp"

#include <fmt/format.h>

#include "renderer/stage_engine.hpp"
#include "renderer/steady_clock.hpp"

namespace renderer {

namespace {

// The pipeline must be cinematic, because other post pipelines cannot show 3-D text. The text is
// parsed anew on each call of nickname_scene.
constexpr std::string_view kNicknameScene =
    R"({"name":"nickname","palette":["#000000","#ffffff","#35e0ff","#ff3d9a"],)"
    R"("sky":{"color":0,"color2":0},"post":{"pipeline":"cinematic"}})";

// Relative paths of the built-in scene (it has none) resolve here.
const std::filesystem::path kBuiltInFolder = ".";

render::TextCue nickname_cue(std::string_view text, float start_bar) {
  return render::TextCue{core::text::Text::from_word(text), start_bar, kNicknameCueBars};
}

}  // namespace

std::expected<core::scene::Scene, std::string> scene_from_text(std::string_view text) {
  auto scene = core::scene::read_scene(text);
  if (!scene) return std::unexpected(scene.error().message);
  return std::move(*scene);
}

std::expected<core::scene::Scene, std::string> nickname_scene() { return scene_from_text(kNicknameScene); }

// Picks between 3-D text, the flat overlay and nothing, and only records the choice: text_wanted_
// is sent later by update_text, while flat_nickname_ holds the flat form. The two exclude each
// other, so each path resets the other's field.
void StageEngine::present_nickname(const gpu::Gpu& gpu, const Nickname& nickname, bool background_changed) {
  const bool shield_set = !std::holds_alternative<std::monostate>(shield_);
  const bool active = nickname.show && !nickname.text.empty() && !shield_set;
  // A world whose post pipeline is not cinematic cannot show 3-D text.
  const bool flat = nickname.style == NicknameStyle::Flat || scene_mode_ == SceneMode::WorldClassic;
  if (active && !flat) {
    bool loaded_now = false;
    // With no world loaded, 3-D text needs a scene to stand in. If loading fails, scene_mode_
    // stays None and the next call tries again.
    if (scene_mode_ == SceneMode::None) {
      load_nickname_scene(gpu);
      loaded_now = true;
    }
    // Or-ed with its old value so that a change not yet sent is not forgotten; send_text clears
    // it.
    text_dirty_ = text_dirty_ || text_wanted_ != nickname.text || background_changed || loaded_now;
    text_wanted_ = nickname.text;
    flat_nickname_.reset();
    glitch_ = nickname.glitch;
    return;
  }
  if (scene_mode_ == SceneMode::NicknameScene) scene_mode_ = SceneMode::None;
  flat_nickname_.reset();
  if (active) {
    // Reported only when the background changes, so repeated calls for the same world do not
    // repeat the message.
    if (nickname.style == NicknameStyle::ThreeD && background_changed)
      pending_errors_.push_back("this world cannot show 3D text, the nickname is flat");
    flat_nickname_ = FlatNickname{nickname.text,  nickname.shield, nickname.size,
                                  nickname.show, nickname.style,  nickname.glitch};
  }
  // A text wanted until now marks the state dirty, which makes update_text send the empty cue that
  // removes it.
  text_dirty_ = text_dirty_ || text_wanted_.has_value() || background_changed;
  text_wanted_.reset();
  glitch_ = false;
}

// Failures go to pending_errors_. One before set_scene succeeds leaves scene_mode_ as it was; a
// failure to compile the pipelines afterwards is reported but the scene stays.
void StageEngine::load_nickname_scene(const gpu::Gpu& gpu) {
  const auto failed = [&](const std::string& why) {
    pending_errors_.push_back(fmt::format("nickname scene: {}", why));
  };
  auto scene = nickname_scene();
  if (!scene) return failed(scene.error());
  if (!nickname_warmed_) {
    if (auto warmed = renderer_->prewarm(gpu, *scene, kBuiltInFolder); !warmed) return failed(warmed.error());
  }
  if (auto set = renderer_->set_scene(gpu, *scene, kBuiltInFolder); !set) return failed(set.error());
  scene_mode_ = SceneMode::NicknameScene;
  if (auto compiled = renderer_->prewarm_pipes(gpu, kEngineFormat); !compiled) failed(compiled.error());
}

// Sends only on a difference. When a battle hides a shown nickname, one empty cue goes out and
// later calls do nothing; when the battle ends, text_wanted_ differs from text_sent_ again and the
// text returns, starting at the current bar.
void StageEngine::update_text(const gpu::Gpu& gpu, float t) {
  if (!text_wanted_ || battle_hides_nickname()) {
    if (text_sent_ || text_dirty_) send_text(gpu, std::nullopt);
    return;
  }
  if (text_wanted_ == text_sent_ && !text_dirty_) return;
  send_text(gpu, nickname_cue(*text_wanted_, steady_music_frame(t).bar));
}

void StageEngine::send_text(const gpu::Gpu& gpu, std::optional<render::TextCue> cue) {
  // Read from the cue before it is moved away below.
  text_sent_ = cue ? std::optional(cue->text.text) : std::nullopt;
  text_dirty_ = false;
  renderer_->set_text(gpu, std::move(cue));
  if (blocking_) renderer_->wait_text(gpu);
}

// Runs the whole nickname path once with a throwaway text, then drops the scene. A failed prewarm
// leaves nickname_warmed_ unset, so load_nickname_scene repeats that step and reports the error.
void StageEngine::prewarm_nickname(const gpu::Gpu& gpu) {
  auto scene = nickname_scene();
  if (!scene || !renderer_->prewarm(gpu, *scene, kBuiltInFolder)) return;
  if (renderer_->set_scene(gpu, *scene, kBuiltInFolder) && renderer_->prewarm_pipes(gpu, kEngineFormat)) {
    renderer_->set_text(gpu, nickname_cue("WARM", 0.0f));
    // Waits for the throwaway text before it is cleared, so its work is really done here.
    renderer_->wait_text(gpu);
    renderer_->set_text(gpu, std::nullopt);
  }
  renderer_->clear_scenes();
  nickname_warmed_ = true;
}

}  // namespace renderer
