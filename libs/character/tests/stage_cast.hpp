#pragma once
// A stage-size dance for the tests and benchmarks: cast members of 64 bones
// written as character files, and a pack of four takes of thousands of
// frames with every bone animated.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "character/dance/play.hpp"
#include "character/format.hpp"
#include "character/testing/stage_cast.hpp"
#include "character_writer.hpp"
#include "dance_fixture.hpp"

namespace character_test {

inline dance::Library stage_pack() { return read_pack(stage_pack_file()); }

// A cast member read back from its file and prepared to dance `library`.
inline character::dance::play::Body stage_body(const dance::Library& library, float height, float lean) {
  const auto model = character::format::read(character_file(cast_member(height, lean)).bytes());
  if (!model) throw std::runtime_error(model.error().display());
  auto body = character::dance::play::Body::create(character::skin::Skeleton(model->bones), library);
  if (!body) throw std::runtime_error(body.error());
  return *std::move(body);
}

}  // namespace character_test
