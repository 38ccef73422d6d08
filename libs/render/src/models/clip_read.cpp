// Reading a glTF animation into a clip of the skeleton.
#include <fmt/format.h>
#include <tiny_gltf.h>

#include <cmath>

#include "render/detail/gear/accessors.hpp"
#include "render/detail/models/skinned_model.hpp"

namespace render::models {
namespace {

namespace accessors = gear::accessors;

// The sampler's output as four floats a key (x, y, z, 0 for translations
// and scales; rotations as stored), or nothing for another property or
// output that cannot be read.
std::optional<std::vector<anim::Vec4>> output_of(const tinygltf::Model& model, int accessor, anim::Property property) {
  if (property == anim::Property::Rotation) {
    auto read = accessors::floats<4>(model, accessor, accessors::Integers::Normalised);
    if (!read) return std::nullopt;
    return std::move(*read);
  }
  auto read = accessors::floats<3>(model, accessor);
  if (!read) return std::nullopt;
  std::vector<anim::Vec4> out;
  out.reserve(read->size());
  for (const auto& v : *read) out.push_back({v[0], v[1], v[2], 0.0f});
  return out;
}

std::optional<anim::Property> property_of(const std::string& path) {
  if (path == "translation") return anim::Property::Translation;
  if (path == "rotation") return anim::Property::Rotation;
  if (path == "scale") return anim::Property::Scale;
  return std::nullopt;  // morph-target weights, or a path of an extension
}

anim::Interpolation interpolation_of(const std::string& name) {
  if (name == "LINEAR") return anim::Interpolation::Linear;
  if (name == "CUBICSPLINE") return anim::Interpolation::CubicSpline;
  return anim::Interpolation::Step;
}

}  // namespace

// The index serves only to name an unnamed animation, so index 3 gives "clip3". A channel that
// cannot be used is skipped on its own and the rest of the clip is still read.
anim::Clip read_clip(const tinygltf::Model& model, const tinygltf::Animation& animation, std::size_t index) {
  anim::Clip clip;
  clip.name = animation.name.empty() ? fmt::format("clip{}", index) : animation.name;
  for (const tinygltf::AnimationChannel& channel : animation.channels) {
    // The negative test must come first, since the cast would turn -1 into a huge index.
    if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= animation.samplers.size()) continue;
    const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
    const auto property = property_of(channel.target_path);
    auto times = accessors::floats<1>(model, sampler.input);
    if (!property || !times || channel.target_node < 0) continue;
    auto values = output_of(model, sampler.output, *property);
    if (!values) continue;
    const anim::Interpolation interpolation = interpolation_of(sampler.interpolation);
    // A cubic spline key stores an in-tangent, a value and an out-tangent, so 4 keys need 12
    // values where linear and step need 4.
    const std::size_t per_key = interpolation == anim::Interpolation::CubicSpline ? 3 : 1;
    if (values->size() != times->size() * per_key) continue;
    // The channel is added only once every check has passed, so a skipped one leaves no
    // half-filled entry, and each kept one has exactly one or three values a key.
    anim::Channel& kept = clip.channels.emplace_back();
    kept.times.reserve(times->size());
    for (const auto& t : *times) kept.times.push_back(t[0]);
    kept.values = std::move(*values);
    kept.node = static_cast<std::size_t>(channel.target_node);
    kept.property = *property;
    kept.interpolation = interpolation;
    // Key times ascend in glTF, so the last one is the channel's end; channels ending at 1.5 and
    // 2.0 raise the duration to 2.0. A channel without keys has no last time to read.
    if (!kept.times.empty() && kept.times.back() > clip.duration) clip.duration = kept.times.back();  // NaN never is
  }
  return clip;
}

}  // namespace render::models
