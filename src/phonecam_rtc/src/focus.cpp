/*
 * Maps a point on the shown picture back to the camera's own picture and sends it as a focus
 * request on that camera's lane; without a camera, lane, picture or point the result is false.
 */
#include "phonecam_rtc/focus.hpp"

#include "phonecam_rtc/control.hpp"
#include "phonecam_rtc/lanes.hpp"
#include "player/setup/matching.hpp"

namespace phonecam_rtc {

boost::asio::awaitable<bool> phonecam_focus(LanesPtr lanes, std::optional<std::string> camera,
                                            std::optional<player::compose::Shown> shown, double x, double y,
                                            std::optional<bool> tile) {
  if (!camera) co_return false;
  const auto lane = player::setup::lane_of(*camera);
  if (!lane || !shown) co_return false;
  // A tile is mapped through the look's own crop, otherwise through the window shown.
  const player::look::Window window = tile.value_or(false) ? shown->look.crop.window() : shown->window;
  const auto point = player::look::source_point(shown->look, window, shown->width, shown->height, x, y);
  if (!point) co_return false;
  co_return co_await imp::focus(std::move(lanes), std::min<std::size_t>(*lane, kLanes - 1), point->first,
                                point->second);
}

}  // namespace phonecam_rtc
