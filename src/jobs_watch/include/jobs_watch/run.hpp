#pragma once
// The job watcher of the running studio, started once by the set-up step.
#include <boost/asio/awaitable.hpp>

namespace shell {
class App;
}

namespace jobs_watch {

// Started as a task on the asynchronous runtime; nobody awaits it and it
// never ends on its own.
boost::asio::awaitable<void> run(shell::App& app);

}  // namespace jobs_watch
