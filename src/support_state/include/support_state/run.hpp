#pragma once
// The support state reporter. It is not wired to the web service client yet:
// the task ends at once and nothing is reported.
#include <boost/asio/awaitable.hpp>

namespace shell {
class App;
}

namespace support_state {

// Started as a task on the asynchronous runtime; nobody awaits it.
boost::asio::awaitable<void> run(shell::App& app);

}  // namespace support_state
