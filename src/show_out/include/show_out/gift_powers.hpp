#pragma once
// The gift-power clip service of the show output. The show host is not in this
// build: the task ends at once and no gift-power clip is started.
#include <boost/asio/awaitable.hpp>

namespace shell {
class App;
}

namespace show_out::gift_powers {

// Started as a task on the asynchronous runtime; nobody awaits it.
boost::asio::awaitable<void> start(shell::App& app);

}  // namespace show_out::gift_powers
