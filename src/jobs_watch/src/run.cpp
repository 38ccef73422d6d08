#include "jobs_watch/run.hpp"

namespace jobs_watch {

boost::asio::awaitable<void> run(shell::App&) { co_return; }

}  // namespace jobs_watch
