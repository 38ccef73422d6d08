/*
 * Provides a `start` coroutine that finishes at once, without using the app.
 */
#include "show_out/gift_powers.hpp"

namespace show_out::gift_powers {

boost::asio::awaitable<void> start(shell::App&) { co_return; }

}  // namespace show_out::gift_powers
