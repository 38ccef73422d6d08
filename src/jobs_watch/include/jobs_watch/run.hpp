#pragma once
// The job poller. Watching jobs needs the web service client, which is not in
// this build: the task ends at once and no job is watched.
#include <boost/asio/awaitable.hpp>

namespace shell {
class App;
}

namespace jobs_watch {

// Started as a task on the asynchronous runtime; nobody awaits it.
boost::asio::awaitable<void> run(shell::App& app);

}  // namespace jobs_watch
