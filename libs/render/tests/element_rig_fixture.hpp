#pragma once
// Element rigs built in the tests: parts whose sub-meshes carry part metas,
// in a rig with the given settings over the model frame ((0, 0, 0), 1).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/elements.hpp"
#include "core/music_frame.hpp"
#include "render/detail/cine/elements/rig.hpp"
#include "render/detail/frame/math.hpp"

namespace element_rig_fixture {

using render::cine::elements::ElementsRig;
using render::cine::elements::Kind;
using render::cine::elements::RigPart;
using render::gear::PartMeta;

// A part meta at `position` that flies in from its place (so its flight is
// the identity once in), with the tumble axis +y.
inline PartMeta meta_at(std::array<float, 3> position, std::int64_t order = 0) {
  PartMeta m;
  m.position = position;
  m.random_axis = {0.0f, 1.0f, 0.0f};
  m.assemble_order = order;
  return m;
}

// A part of kind `kind` whose sub-meshes are `metas`, named "{name}_link_{i}".
inline RigPart part(std::string name, Kind kind, std::vector<PartMeta> metas, std::uint32_t steps = 1) {
  RigPart p;
  p.name = std::move(name);
  p.kind = kind;
  for (std::size_t i = 0; i < metas.size(); ++i)
    p.sub_meshes.push_back({p.name + "_link_" + std::to_string(i), metas[i].position, metas[i].spin_axis,
                            !metas[i].hinge.has_value()});
  p.looks.assign(metas.size(), {{0.5f, 0.5f, 0.5f, 1.0f}, 0.1f, 0.6f});
  auto meta = std::make_shared<render::gear::PieceMeta>();
  meta->parts = std::move(metas);
  meta->steps = steps;
  p.meta = std::move(meta);
  return p;
}

// The settings of a face's elements with every part shown from bar 0, no
// beat pulse, spin, hover or bar actions, so poses stand still once flown in.
inline core::elements::Elements steady() {
  core::elements::Elements s;
  s.manifests = {"elements.json"};
  s.active = "all";
  s.pulse.kick = 0.0f;
  s.pulse.pop = 0.0f;
  s.pulse.drift = {1.0f, 1.0f};
  s.spin = 0.0f;
  s.hover = 0.0f;
  s.morph = 0.0f;
  return s;
}

inline ElementsRig rig(core::elements::Elements settings, std::vector<RigPart> parts,
                       std::optional<std::size_t> owner = std::nullopt, std::uint64_t seed = 7) {
  return render::cine::elements::build_elements_rig(owner, settings, std::move(parts), seed, {{0, 0, 0}, 1.0f});
}

// The music at bar `bar` with the presence level `presence`.
inline core::features::MusicFrame at_bar(float bar, float presence = 0.0f) {
  core::features::MusicFrame m;
  m.bar = bar;
  m.beat = 4.0f * bar;
  m.kick_strength[3] = presence;
  return m;
}

}  // namespace element_rig_fixture
