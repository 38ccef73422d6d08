#include "gift_images/prefetch.hpp"

namespace gift_images {

boost::asio::awaitable<void> prefetch(shell::App&) { co_return; }

}  // namespace gift_images
