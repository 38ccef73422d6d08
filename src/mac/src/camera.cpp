#include "mac/camera.hpp"

namespace mac {

void start(shell::App&) {}

}  // namespace mac
