#pragma once
// A small fixed set of threads that share the rows of a large blend with the
// calling thread. Its owner starts it once and joins it when it is dropped, so
// blending a frame starts no thread. One thread at a time calls `run`.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace player::transition {

class RowWorkers {
 public:
  using Rows = std::function<void(std::uint32_t first, std::uint32_t last)>;

  // Starts up to three workers, one fewer than the processors up to four;
  // none on a single processor, where `run` does all rows itself.
  RowWorkers();
  ~RowWorkers();  // stops and joins the workers
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  // Runs `rows` over [0, height) in one even part per thread, the caller's
  // included, and returns once every part is done. The caller takes parts
  // too, so parts no worker has taken yet never wait for one.
  void run(std::uint32_t height, const Rows& rows);

 private:
  struct Job {
    const Rows* rows = nullptr;
    std::uint32_t height = 0;
    std::uint32_t chunk = 0;
    unsigned parts = 0;
  };
  // Takes and runs parts of job `seq` until none is left; `lock` holds `mutex_`.
  void work(std::unique_lock<std::mutex>& lock, std::uint64_t seq);
  void serve();

  std::mutex mutex_;
  std::condition_variable_any wake_;  // a new job, or the stop
  std::condition_variable done_;      // the job's last part is done
  Job job_;
  std::uint64_t job_seq_ = 0;
  unsigned next_part_ = 0;   // of the current job
  unsigned unfinished_ = 0;  // parts of the current job not done yet
  std::stop_source stop_;
  std::vector<std::thread> threads_;
};

}  // namespace player::transition
