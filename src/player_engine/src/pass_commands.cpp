#include "player_engine/cmd.hpp"

namespace player_engine {

void pass_commands(CmdChannel& in, CmdChannel& out) {
  while (std::optional<Cmd> cmd = in.recv()) {
    if (!out.send(std::move(*cmd))) break;  // the compose thread is gone
  }
  out.close();
  in.close();
}

}  // namespace player_engine
