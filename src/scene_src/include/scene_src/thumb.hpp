#pragma once
// Small previews of pictures for the scene editor's lists.
#include <expected>
#include <string>

#include "scene_src/mailbox.hpp"

namespace scene_src::thumb {

// "data:image/png;base64,..." around an RGB PNG of the picture, box-averaged
// down so that its longer side is at most 320 pixels; smaller pictures keep
// their size, and a side of 0 counts as 1. Pixels whose bytes lie outside the
// view's bytes count as missing; a box with none left is black. Fails with
// the PNG writer's reason.
std::expected<std::string, std::string> data_url(const PicView& view);

}  // namespace scene_src::thumb
