#include "mixer/commands.hpp"

namespace mixer::commands {

void start_saved(shell::App&) {}

}  // namespace mixer::commands
