#include "livekeys/livekeys.hpp"

namespace livekeys {

void start(shell::App&) {}

}  // namespace livekeys
