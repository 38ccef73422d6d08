#pragma once
// The focus command: a tap on the output picture, mapped back into the shown
// phone's camera picture and sent to that phone as a focus point.
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "phonecam_rtc/lanes.hpp"
#include "player/compose/shown.hpp"

namespace phonecam_rtc {

// `camera` is the selected camera source's id and `shown` the compose loop's
// latest record of the camera layer, both read by the caller in that order;
// (x, y) is the tap as fractions of the 1080 x 1920 output. `tile` maps
// through the layer's crop alone instead of the window last shown. True when
// a focus message was sent; never fails.
boost::asio::awaitable<bool> phonecam_focus(LanesPtr lanes, std::optional<std::string> camera,
                                            std::optional<player::compose::Shown> shown, double x, double y,
                                            std::optional<bool> tile);

}  // namespace phonecam_rtc
