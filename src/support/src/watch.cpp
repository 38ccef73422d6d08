#include "support/watch.hpp"

namespace support {

boost::asio::awaitable<void> watch(shell::App&) { co_return; }

}  // namespace support
