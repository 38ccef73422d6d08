#pragma once
// The support chat watcher. It needs the web service client, which is not in
// this build: the task ends at once.
#include <boost/asio/awaitable.hpp>

namespace shell {
class App;
}

namespace support {

// Started as a task on the asynchronous runtime; nobody awaits it.
boost::asio::awaitable<void> watch(shell::App& app);

}  // namespace support
