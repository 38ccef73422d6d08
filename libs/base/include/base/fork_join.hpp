#pragma once
// The one fork-join pool: a fixed set of worker threads that share the parts of
// one job with the calling thread. Its owner starts it once and the workers
// are joined when it is dropped, so a job starts no thread. One thread at a
// time calls `run`; the parts of one job run at the same time and must each
// write only their own share.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace base {

// The processors the calling thread may run on, for splitting work; the
// machine's count when its affinity cannot be read, 1 when neither can.
std::size_t processors();

class ForkJoin {
 public:
  // What ended parts early, for the caller to raise where it belongs.
  struct Outcome {
    std::exception_ptr first_part;  // part 0's panic (or stray exception)
    std::exception_ptr other_part;  // the first other part's, in the order they ended
  };

  // Starts `threads - 1` workers (none for 0 or 1) named "<name>-1", "<name>-2"
  // and on. When a thread cannot start, the pool keeps the workers started so
  // far and `start_error` tells why.
  ForkJoin(const std::string& name, std::size_t threads);
  ~ForkJoin();  // stops and joins the workers
  ForkJoin(const ForkJoin&) = delete;
  ForkJoin& operator=(const ForkJoin&) = delete;

  std::size_t workers() const { return threads_.size(); }
  const std::optional<std::string>& start_error() const { return start_error_; }

  // Calls part(i) once for every i in [0, parts) and returns once every call
  // has ended, a panicking one included. The caller takes part 0 first, then
  // any part no thread has taken yet, so a part never waits for a worker to
  // wake. A worker survives a panicking part and serves later jobs. Called from
  // inside a part of any pool, it runs every part on the calling thread.
  template <typename Part>
  [[nodiscard]] Outcome run(std::size_t parts, const Part& part) {
    return run_job(parts, [](const void* erased, std::size_t i) { (*static_cast<const Part*>(erased))(i); }, &part);
  }

  // `run`, then raises part 0's panic, else another part's.
  template <typename Part>
  void run_or_rethrow(std::size_t parts, const Part& part) {
    rethrow(run(parts, part));
  }

  // Whether the calling thread is running a part of some pool now.
  static bool in_part();

 private:
  using Call = void (*)(const void* part, std::size_t index);
  struct Job {
    Call call = nullptr;
    const void* part = nullptr;
    std::size_t parts = 0;
  };
  static void rethrow(const Outcome& outcome);
  Outcome run_job(std::size_t parts, Call call, const void* part);
  // Takes and runs parts of job `seq` until none is left; `lock` holds `mutex_`.
  void work(std::unique_lock<std::mutex>& lock, std::uint64_t seq);
  // Notes how part `index` ended; `mutex_` is held.
  void end_part(std::size_t index, std::exception_ptr failed);
  void serve();

  std::mutex mutex_;
  std::condition_variable wake_;  // a new job, or the stop
  std::condition_variable done_;  // the job's last part has ended
  Job job_;
  std::uint64_t job_seq_ = 0;
  std::size_t next_part_ = 0;   // of the current job
  std::size_t unfinished_ = 0;  // parts of the current job not ended yet
  Outcome outcome_;             // of the current job
  bool stopping_ = false;
  std::optional<std::string> start_error_;
  std::vector<std::thread> threads_;
};

}  // namespace base
