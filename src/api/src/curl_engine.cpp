/*
 * Drives curl's multi interface from asio: curl names the sockets and the timeout it wants
 * watched, asio waits on them, and each wake-up is fed back into curl. Transfers sit in a map from
 * start until they finish, are cancelled or the engine shuts down; whoever erases the entry under
 * the lock takes charge of its completion. Finished transfers are gathered under the lock and
 * delivered after it is released. Generation numbers tell current waits from outdated ones.
 */
#include "curl_engine.hpp"

#include "curl_transfer.hpp"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/execution/blocking.hpp>
#include <boost/asio/prefer.hpp>

#include "base/panic.hpp"

namespace api::http {

// The generation is that of curl's latest request for this socket; a wait armed under an earlier
// number is ignored.
struct CurlEngine::Watch {
  asio::posix::stream_descriptor descriptor;
  std::uint64_t generation = 0;
};

CurlEngine::CurlEngine(asio::execution_context& context) : asio::execution_context::service(context) {}

CurlEngine::~CurlEngine() { shutdown(); }

// Runs again from the destructor, where the null multi_ makes it return at once. The two locals
// are declared outside the locked block, so transfers and their handlers are destroyed after the
// lock is released.
void CurlEngine::shutdown() {
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> transfers;
  std::unordered_map<curl_socket_t, std::unique_ptr<Watch>> watches;
  {
    std::lock_guard lock(mutex_);
    if (!multi_) return;
    for (auto& [easy, transfer] : transfers_) curl_multi_remove_handle(multi_, easy);
    transfers = std::move(transfers_);
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
    // The descriptors give up their sockets without closing them, since the sockets belong to
    // curl.
    for (auto& [socket, watch] : watches_) watch->descriptor.release();
    watches = std::move(watches_);
    timer_.reset();
  }
  // The waiting tasks go with the context; their handlers are dropped here.
}

void CurlEngine::start(asio::any_io_executor executor, Request request, const TestNetwork& network, Handler handler) {
  auto transfer = std::make_shared<Transfer>(std::move(request), std::move(handler));
  if (!transfer->prepare(network, network.time_limit.value_or(kTimeLimit))) {
    // curl refused the request (an address it will not take, say): no answer.
    deliver({transfer});
    return;
  }

  auto slot = asio::get_associated_cancellation_slot(transfer->handler);
  if (slot.is_connected()) {
    // The slot holds only a weak pointer, so a cancellation handler left in place does not keep a
    // finished transfer alive.
    slot.assign([this, weak = std::weak_ptr<Transfer>(transfer)](asio::cancellation_type) {
      if (auto held = weak.lock()) abandon(held);
    });
  }

  std::vector<std::shared_ptr<Transfer>> finished;
  {
    std::lock_guard lock(mutex_);
    if (!executor_) {
      executor_ = executor;
      timer_.emplace(executor);
    }
    if (!multi_) {
      multi_ = curl_multi_init();
      if (!multi_) base::panic("http client");
      curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlEngine::on_socket);
      curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, static_cast<void*>(this));
      curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlEngine::on_timer);
      curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, static_cast<void*>(this));
    }
    // Registered before curl sees the handle: the map owns the transfer while curl works with its
    // raw pointer.
    transfers_.emplace(transfer->easy, transfer);
    // A refused handle never yields a done message, so the entry is taken back and the transfer is
    // completed here.
    if (curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
      transfers_.erase(transfer->easy);
      transfer->reply.ending = Ending::NoAnswer;
      finished.push_back(transfer);
    }
  }
  deliver(std::move(finished));
}

// Called by curl from inside its own functions, with the lock already held; it must not lock again
// or call back into the multi handle. It only records interest and arms waits.
int CurlEngine::on_socket(CURL*, curl_socket_t socket, int what, void* self, void*) {
  auto& engine = *static_cast<CurlEngine*>(self);
  auto found = engine.watches_.find(socket);
  if (what == CURL_POLL_REMOVE) {
    if (found != engine.watches_.end()) {
      found->second->descriptor.release();  // curl owns the socket and closes it
      engine.watches_.erase(found);
    }
    return 0;
  }
  if (found == engine.watches_.end()) {
    boost::system::error_code error;
    auto watch = std::make_unique<Watch>(Watch{asio::posix::stream_descriptor(*engine.executor_), 0});
    watch->descriptor.assign(socket, error);
    // Asio could not take the socket; -1 reports the failure to curl.
    if (error) return -1;
    found = engine.watches_.emplace(socket, std::move(watch)).first;
  } else {
    // Cancelling cannot recall a completion that is already queued, so the new generation below is
    // needed as well. If the number goes from 5 to 6, a late wake-up carrying 5 finds no match in
    // on_ready and returns.
    found->second->descriptor.cancel();
  }
  Watch& watch = *found->second;
  // The counter belongs to the engine, not to the watch, so a socket number that is closed and
  // reused does not match waits from its former life.
  watch.generation = ++engine.watch_generation_;
  engine.arm(socket, watch, what);
  return 0;
}

// Each wait fires once. When curl wants both directions, two separate waits are armed under the
// same generation.
void CurlEngine::arm(curl_socket_t socket, Watch& watch, int directions) {
  const auto generation = watch.generation;
  if (directions & CURL_POLL_IN)
    watch.descriptor.async_wait(asio::posix::stream_descriptor::wait_read,
                                [this, socket, generation](const boost::system::error_code& error) {
                                  if (error != asio::error::operation_aborted)
                                    on_ready(socket, generation, CURL_CSELECT_IN, bool(error));
                                });
  if (directions & CURL_POLL_OUT)
    watch.descriptor.async_wait(asio::posix::stream_descriptor::wait_write,
                                [this, socket, generation](const boost::system::error_code& error) {
                                  if (error != asio::error::operation_aborted)
                                    on_ready(socket, generation, CURL_CSELECT_OUT, bool(error));
                                });
}

void CurlEngine::on_ready(curl_socket_t socket, std::uint64_t generation, int direction, bool failed) {
  std::vector<std::shared_ptr<Transfer>> finished;
  {
    std::lock_guard lock(mutex_);
    auto found = watches_.find(socket);
    if (!multi_ || found == watches_.end() || found->second->generation != generation) return;
    int running = 0;
    // A failed wait is passed on as an error condition, which leaves it to curl to find out what
    // happened to the socket.
    curl_multi_socket_action(multi_, socket, failed ? CURL_CSELECT_ERR : direction, &running);
    finished = collect_finished();
    // Still wanted in the same way: wait for the same direction again.
    found = watches_.find(socket);
    // The socket call may have run on_socket, which removes the watch or arms it anew under
    // another number. An unchanged generation means curl said nothing new, so only the direction
    // that just fired needs a fresh wait; the other is still pending.
    if (found != watches_.end() && found->second->generation == generation)
      arm(socket, *found->second, direction == CURL_CSELECT_IN ? CURL_POLL_IN : CURL_POLL_OUT);
  }
  deliver(std::move(finished));
}

// Curl keeps one timeout per multi handle, so each call replaces the last. Bumping the generation
// first outdates an expiry that is already queued when the cancel comes too late.
int CurlEngine::on_timer(CURLM*, long timeout_ms, void* self) {
  auto& engine = *static_cast<CurlEngine*>(self);
  const auto generation = ++engine.timer_generation_;
  engine.timer_->cancel();
  // A negative value means curl wants no timer.
  if (timeout_ms < 0) return 0;
  engine.timer_->expires_after(std::chrono::milliseconds(timeout_ms));
  // Even a timeout of 0 goes through the timer: curl must not be re-entered from its callback, and
  // the lock is held here.
  engine.timer_->async_wait([&engine, generation](const boost::system::error_code& error) {
    if (error != asio::error::operation_aborted) engine.on_timeout(generation);
  });
  return 0;
}

void CurlEngine::on_timeout(std::uint64_t generation) {
  std::vector<std::shared_ptr<Transfer>> finished;
  {
    std::lock_guard lock(mutex_);
    if (!multi_ || generation != timer_generation_) return;
    int running = 0;
    curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    finished = collect_finished();
  }
  deliver(std::move(finished));
}

// Cancellation and completion can race. If collect_finished has already erased the entry, the
// erase here returns 0 and the handler is not delivered twice.
void CurlEngine::abandon(const std::shared_ptr<Transfer>& transfer) {
  std::vector<std::shared_ptr<Transfer>> finished;
  {
    std::lock_guard lock(mutex_);
    if (!multi_ || transfers_.erase(transfer->easy) == 0) return;
    // The caller's shared pointer keeps the easy handle valid after the map entry is gone.
    curl_multi_remove_handle(multi_, transfer->easy);
    // Whatever had arrived is discarded, so a cancelled task gets a blank reply.
    transfer->reply = Reply{};
    finished.push_back(transfer);
  }
  deliver(std::move(finished));
}

// Must follow each socket or timeout action, as that is when curl queues its done messages.
std::vector<std::shared_ptr<Transfer>> CurlEngine::collect_finished() {
  std::vector<std::shared_ptr<Transfer>> finished;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto found = transfers_.find(message->easy_handle);
    if (found == transfers_.end()) continue;
    auto transfer = found->second;
    const CURLcode result = message->data.result;  // read before the handle is removed
    transfers_.erase(found);
    // Removal invalidates the message but not the easy handle, so conclude can still query it.
    curl_multi_remove_handle(multi_, transfer->easy);
    transfer->conclude(result);
    finished.push_back(std::move(transfer));
  }
  return finished;
}

void CurlEngine::deliver(std::vector<std::shared_ptr<Transfer>> finished) {
  for (auto& transfer : finished) {
    auto handler = std::move(transfer->handler);
    if (!handler) continue;
    // Never inline: the task resumes on its own executor, not inside ours.
    // The executor may copy the function, so the handler travels shared.
    auto executor = asio::prefer(asio::get_associated_executor(handler), asio::execution::blocking.never);
    auto pending = std::make_shared<std::pair<Handler, Reply>>(std::move(handler), std::move(transfer->reply));
    executor.execute([pending] {
      // Cleared before the handler runs, because the resumed task may use the same slot for its
      // next operation.
      asio::get_associated_cancellation_slot(pending->first).clear();
      std::move(pending->first)(std::move(pending->second));
    });
  }
}

}  // namespace api::http
