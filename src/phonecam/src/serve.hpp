#pragma once
// Serving one connection of the local frame receiver, from its first request
// to its end. Returns when the client leaves, a request is refused, a
// transport problem occurs or the socket is shut down. Frames go to `slot`.
#include <string_view>

#include "phonecam/sink.hpp"

namespace phonecam::sink {

void serve(int fd, std::string_view token, const Limits& limits, player_pool::phone::PhoneSlot& slot);

}  // namespace phonecam::sink
