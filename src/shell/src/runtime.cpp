/*
 * Runs two pools of threads, one for async and one for blocking work, each sharing an io_context.
 * Work guards keep the threads waiting while nothing is queued. Stopping drops the guards, stops
 * both contexts and joins the threads.
 */
#include "shell/runtime.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/panic.hpp"
#include "base/thread.hpp"

namespace shell {

Runtime::Runtime(unsigned workers, unsigned blocking_threads)
    : tasks_guard_(asio::make_work_guard(tasks_)), blocking_guard_(asio::make_work_guard(blocking_)) {
  // The minimum of 2 also covers hardware_concurrency returning 0 when the count is unknown.
  if (workers == 0) workers = std::max(2u, std::thread::hardware_concurrency());
  if (blocking_threads == 0) blocking_threads = 8;
  start_pool(tasks_, "async", workers);
  start_pool(blocking_, "blocking", blocking_threads);
}

Runtime::~Runtime() { stop(); }

void Runtime::start_pool(asio::io_context& context, const char* name, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    std::thread thread = base::spawn_thread_or_panic(fmt::format("{}-{}", name, i), [&context] {
      // A handler that throws ends only its own work; the worker goes on.
      while (true) {
        try {
          context.run();
          return;
        } catch (...) {
          report(std::current_exception());
        }
      }
    });
    threads_.push_back(std::move(thread));
  }
}

void Runtime::report(std::exception_ptr error) {
  base::run_guarded([&] { std::rethrow_exception(error); });
}

// Handlers still queued are not run. A second call finds no threads, so the destructor may follow
// an explicit stop. Call it from outside the pools, since a thread cannot join itself.
void Runtime::stop() {
  tasks_guard_.reset();
  blocking_guard_.reset();
  tasks_.stop();
  blocking_.stop();
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
  threads_.clear();
}

}  // namespace shell
