#include "tinynet/pool.hpp"

#include <fmt/format.h>

#include "base/catch_panic.hpp"
#include "base/panic.hpp"
#include "base/thread.hpp"

namespace tinynet::pool {

Pool::Pool(std::size_t threads) {
  for (std::size_t i = 1; i < threads; ++i) {
    auto& jobs = *jobs_.emplace_back(std::make_unique<base::Channel<Job>>());
    live_.fetch_add(1);
    auto thread = base::spawn_thread(fmt::format("tinynet-{}", i), [this, &jobs] {
      while (const std::optional<Job> job = jobs.recv()) {
        // A part's failure is reported and the worker serves later runs.
        const bool ok = !base::catch_panic([&] { job->call(job->task, job->part); });
        done_.send(ok);
      }
      if (live_.fetch_sub(1) == 1) done_.close();
    });
    if (!thread) {
      jobs_.pop_back();
      live_.fetch_sub(1);
      stop();  // the workers started so far end before the panic leaves
      base::panic(fmt::format("spawn tinynet worker: {}", thread.error()));
    }
    handles_.push_back(std::move(*thread));
  }
}

Pool::~Pool() { stop(); }

void Pool::stop() {
  for (auto& jobs : jobs_) jobs->close();
  for (std::thread& handle : handles_)
    if (handle.joinable()) handle.join();
  handles_.clear();
  jobs_.clear();
}

void Pool::run_job(void (*call)(const void*, std::size_t), const void* task) {
  std::size_t sent = 0;
  for (std::size_t i = 0; i < jobs_.size(); ++i)
    if (jobs_[i]->send(Job{i + 1, task, call})) ++sent;
  const bool all_sent = sent == jobs_.size();
  std::exception_ptr own;
  if (all_sent) own = base::catch_panic([&] { call(task, 0); });
  bool all_ok = true;
  for (std::size_t received = 0; received < sent; ++received) {
    const std::optional<bool> flag = done_.recv();
    if (!flag) {
      all_ok = false;  // every worker has ended
      break;
    }
    all_ok = all_ok && *flag;
  }
  if (!all_sent) base::panic("tinynet worker gone");
  if (own) std::rethrow_exception(own);
  if (!all_ok) base::panic("tinynet worker panicked");
}

}  // namespace tinynet::pool
