#pragma once
// The asynchronous runtime: a pool of threads running coroutines
// (`asio::awaitable`), timers and sockets, and a separate pool for calls that
// block (files, child processes, network libraries with blocking interfaces).
#include <exception>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace shell {

namespace asio = boost::asio;

class Runtime {
 public:
  // 0 picks the defaults: one worker per processor (at least 2) and 8 blocking threads.
  explicit Runtime(unsigned workers = 0, unsigned blocking_threads = 0);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::any_io_executor executor() { return tasks_.get_executor(); }
  asio::any_io_executor blocking_executor() { return blocking_.get_executor(); }
  // The task pool is stopping: a task started now, or one under way, may never finish.
  bool stopped() const { return tasks_.stopped(); }

  // Starts a task that nobody awaits. A panic or exception that escapes it
  // goes to the panic hook and ends that task alone.
  template <typename T>
  void spawn(asio::awaitable<T> task) {
    asio::co_spawn(tasks_, std::move(task), [](std::exception_ptr error, auto&&...) {
      if (error) report(error);
    });
  }

  // Runs `fn` on the blocking pool and resumes the awaiting task with its
  // result (or its exception) on the task's own executor.
  template <typename Fn>
  asio::awaitable<std::invoke_result_t<Fn&>> blocking(Fn fn) {
    using Result = std::invoke_result_t<Fn&>;
    co_return co_await asio::co_spawn(
        blocking_, [fn = std::move(fn)]() mutable -> asio::awaitable<Result> { co_return fn(); },
        asio::use_awaitable);
  }

  // Ends both pools: queued work is dropped, running work finishes, threads
  // are joined. Safe to call more than once.
  void stop();

 private:
  static void report(std::exception_ptr error);
  void start_pool(asio::io_context& context, const char* name, unsigned count);

  asio::io_context tasks_;
  asio::io_context blocking_;
  asio::executor_work_guard<asio::io_context::executor_type> tasks_guard_;
  asio::executor_work_guard<asio::io_context::executor_type> blocking_guard_;
  std::vector<std::thread> threads_;
};

}  // namespace shell
