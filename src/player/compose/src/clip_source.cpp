// The clip source: the clip on air with its opacity and key.
#include "player/frame/probe.hpp"
#include "studio_sources.hpp"

namespace player::compose {

// Settings of another type pass through untouched. A NewClip puts the verdict back to Unknown, or
// straight to No, and raises number_, so a new clip that reuses the same buffer, size and pts
// still counts as changed in draw_gpu().
void ClipSource::update(const Settings& settings) {
  const NewClip* clip = settings.as<NewClip>();
  if (!clip) return;
  light_ = clip->may_be_light ? LightOnBlack::Unknown : LightOnBlack::No;
  needs_key_ = clip->needs_key;
  ++number_;
}

std::expected<void, std::string> ClipSource::tick(Frame& frame) {
  clip_ = frame.clip;
  alpha_ = frame.clip_alpha;
  cut_out_ = frame.clip_shares.cut_out;
  // The probe runs only until it says Yes or No. Undecided leaves Unknown, so the next tick with a
  // clip tries again.
  if (light_ == LightOnBlack::Unknown && clip_) {
    switch (frame::light_on_black(*clip_)) {
      case frame::LightOnBlack::Yes: light_ = LightOnBlack::Yes; break;
      case frame::LightOnBlack::No: light_ = LightOnBlack::No; break;
      case frame::LightOnBlack::Undecided: break;
    }
  }
  return {};
}

frame::ClipKey ClipSource::key() const {
  // Light on black wins over the green key when both apply.
  if (light_ == LightOnBlack::Yes) return frame::ClipKey::LightOnBlack;
  return needs_key_ ? frame::ClipKey::Green : frame::ClipKey::None;
}

std::expected<void, std::string> ClipSource::draw_gpu(GpuLayers& target) {
  bool unchanged = false;
  if (clip_) {
    // The empty place marks this layer as the cover for GpuFrame. An alpha of 128 becomes an
    // opacity of about 0.502.
    target.add(GpuLayer{view_of(*clip_), std::nullopt, static_cast<float>(alpha_) / 255.0f, key()});
    const Identity identity{clip_->data.data(), clip_->data.size(), clip_->width, clip_->height, clip_->pts, number_};
    unchanged = last_ == identity;
    last_ = identity;
  } else {
    last_.reset();
  }
  GpuFrameSettings& settings = target.settings;
  settings.clip_unchanged = unchanged;
  // With the cut-out (set by the camera before), the clip on air says whether it goes behind the person.
  settings.clip_under_person = settings.cutout ? cut_out_ : true;
  return {};
}

std::expected<void, std::string> ClipSource::draw_cpu(CpuLayers& target) {
  if (!clip_) return {};
  target.add(frame::Layer::cover_of(*clip_, alpha_, key(), number_));
  return {};
}

}  // namespace player::compose
