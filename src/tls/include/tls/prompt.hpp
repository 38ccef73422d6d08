#pragma once
// A start of LIVE Zovuzo may wait for the user's answer far longer than the
// set-up wants to: the start runs on a thread of its own, the set-up waits for
// it only so long, and a flag tells later steps that the start is still
// pending.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/channel.hpp"
#include "base/panic.hpp"
#include "base/thread_keeper.hpp"

namespace tls::flow {

// The prompt thread's body: runs the job, lowers the flag, then sends the
// job's answer (nobody may be waiting for it any more).
template <typename Job, typename Answer = std::invoke_result_t<Job&>>
void bounded(Job& job, std::atomic<bool>& open, base::Channel<Answer>& answer) {
  Answer result = job();
  open.store(false);
  (void)answer.try_send(std::move(result));
}

// Raises `open`, runs `job` on a new thread kept by `threads` (whoever owns
// the keeper joins it before it goes), and waits for the job's answer at most
// `limit`: nothing when the limit passed. The job is not stopped then; `open`
// stays raised until it ends. A thread that cannot be started is a panic.
template <typename Job, typename Answer = std::invoke_result_t<Job&>>
std::optional<Answer> prompt(std::atomic<bool>& open, std::chrono::milliseconds limit, Job job,
                             base::ThreadKeeper& threads) {
  open.store(true);
  auto answer = std::make_shared<base::Channel<Answer>>(1);
  auto started = threads.spawn("", [job = std::move(job), &open, answer]() mutable { bounded(job, open, *answer); });
  if (!started) base::panic("failed to spawn thread");
  return answer->recv_timeout(limit);
}

}  // namespace tls::flow
