#pragma once
// The retargeting of a decoded character clip onto a model's skeleton, apart
// from the file reading around it.
#include <expected>
#include <string>

#include "character/clip.hpp"
#include "character/skin.hpp"
#include "render/detail/anim/anim.hpp"

namespace render::anim {

// The clip `decoded`, made on `source`, as a clip of `model` named `name`,
// or the message of the first check it fails.
std::expected<anim::Clip, std::string> retarget(const character::skin::Skeleton& source,
                                                const character::clip::DecodedClip& decoded,
                                                const anim::Skeleton& model, const std::string& name);

}  // namespace render::anim
