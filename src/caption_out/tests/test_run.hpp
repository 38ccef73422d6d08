#pragma once
// A captions run the test drives by hand: it publishes the snapshots and
// statuses the test sends, and a stop request ends it as a real run ends.
#include <memory>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "live_captions/client.hpp"

namespace caption_out::testing {

class TestRun {
 public:
  struct Ends {
    base::WatchSender<live_captions::CaptionState> captions;
    base::WatchSender<live_captions::Status> status;
    base::WatchSender<bool> finished;
  };

  explicit TestRun(boost::asio::any_io_executor executor) {
    auto [captions_out, captions_in] = base::make_watch(live_captions::CaptionState{});
    auto [status_out, status_in] = base::make_watch(live_captions::Status::connecting());
    auto [stop_out, stop_in] = base::make_watch(false);
    auto [finished_out, finished_in] = base::make_watch(false);
    ends = std::make_shared<Ends>(std::move(captions_out), std::move(status_out), std::move(finished_out));
    handle.emplace(std::move(captions_in), std::move(status_in), std::move(stop_out), std::move(finished_in));
    stops = std::make_shared<std::atomic<int>>(0);
    boost::asio::co_spawn(executor, serve(ends, std::move(stop_in), stops), boost::asio::detached);
  }

  // Takes the handle for `follow`.
  live_captions::Captions take() { return std::move(*std::exchange(handle, std::nullopt)); }

  // Spoken words "w0", "w1", … with ids 0, 1, …
  void say(std::size_t count) {
    live_captions::CaptionState state;
    for (std::size_t i = 0; i < count; ++i) state.spoken.finals.push_back({"w" + std::to_string(i), i, {}, {}, 0, 0});
    ends->captions.send(std::move(state));
  }
  // Once every receiver of the run is gone: its follow task has ended.
  bool forgotten() const { return !ends->status.has_receivers(); }

  std::shared_ptr<Ends> ends;
  std::optional<live_captions::Captions> handle;
  std::shared_ptr<std::atomic<int>> stops;  // stop requests the run answered

 private:
  static boost::asio::awaitable<void> serve(std::shared_ptr<Ends> ends, base::WatchReceiver<bool> stop,
                                            std::shared_ptr<std::atomic<int>> stops) {
    while (!stop.latest() && !stop.closed()) co_await stop.async_changed(boost::asio::use_awaitable);
    ++*stops;
    ends->status.send(live_captions::Status::ended({live_captions::EndKind::Stopped, 0}));
    ends->finished.send(true);
  }
};

}  // namespace caption_out::testing
