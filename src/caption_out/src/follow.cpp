#include "caption_out/follow.hpp"

#include <chrono>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/log.hpp"
#include "caption_out/settings.hpp"

namespace caption_out {
namespace {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using live_captions::CaptionState;
using live_captions::Status;

asio::awaitable<void> shut_down(live_captions::Captions captions) { co_await std::move(captions).shutdown(); }

asio::awaitable<void> follow_task(Host host, std::uint64_t n, base::WatchReceiver<CaptionState> captions,
                                  base::WatchReceiver<Status> status) {
  for (;;) {
    if (!captions.has_changed() && !status.has_changed() && !captions.closed() && !status.closed())
      co_await (captions.async_changed(asio::use_awaitable) || status.async_changed(asio::use_awaitable));
    if (captions.has_changed()) {
      host.output->show(n, captions.latest(), wall_us());
      continue;
    }
    if (status.has_changed()) {
      if (status.latest().is_final()) break;
      continue;
    }
    if (captions.closed() || status.closed()) break;
  }
  host.output->hide(n);
  std::optional<live_captions::Captions> run = host.output->take_run(n);
  if (!run) co_return;  // stopped, or a newer run took its place
  co_await std::move(*run).shutdown();
  base::log_info("live captions ended");
  tell(host);
}

}  // namespace

std::uint64_t wall_us() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms > 0 ? static_cast<std::uint64_t>(ms) * 1000 : 0;
}

void follow(const Host& host, std::uint64_t n, live_captions::Captions captions) {
  host.output->open_view(n);
  base::WatchReceiver<CaptionState> captions_seen = captions.captions;
  base::WatchReceiver<Status> status_seen = captions.status;
  if (std::optional<Run> older = host.output->swap_run({n, std::move(captions)}))
    asio::co_spawn(host.executor, shut_down(std::move(older->captions)), asio::detached);
  // On a strand of its own: a caption and a status that arrive together end
  // both halves of the task's `||` wait at once, and on the runtime's several
  // threads the half that wins would cancel the other while that other clears
  // its cancellation slot.
  asio::co_spawn(asio::make_strand(host.executor),
                 follow_task(host, n, std::move(captions_seen), std::move(status_seen)), asio::detached);
}

}  // namespace caption_out
