#include "support_state/run.hpp"

namespace support_state {

boost::asio::awaitable<void> run(shell::App&) { co_return; }

}  // namespace support_state
