#include "stagelink/sound.hpp"

namespace stagelink {

std::optional<StageSound> start_sound(const show_link::net::Address&) { return std::nullopt; }

}  // namespace stagelink
