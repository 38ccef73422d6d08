/*
 * Starts a captions run as a task and gives the caller a handle on it. Four watch channels join
 * the two: captions, status and the end of the run come out, the stop request goes in. The run
 * works on a strand of its own, so its steps do not overlap even on an executor with several
 * threads.
 */
#include "live_captions/client.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "addresses/service.hpp"
#include "run.hpp"

namespace live_captions {

namespace asio = boost::asio;

Config Config::default_config() {
  Config config;
  config.endpoint = std::string(addresses::kSpeechStreamEndpoint);
  return config;
}

Captions::Captions(base::WatchReceiver<CaptionState> captions_in, base::WatchReceiver<Status> status_in,
                   base::WatchSender<bool> stop, base::WatchReceiver<bool> finished)
    : captions(std::move(captions_in)), status(std::move(status_in)), stop_(std::move(stop)),
      finished_(std::move(finished)) {}

asio::awaitable<void> Captions::shutdown() && {
  // The wait below also ends when the `finished` channel is closed, so a task destroyed before it
  // could report does not leave the caller waiting.
  stop_->send(true);
  while (!finished_.latest() && !finished_.closed()) co_await finished_.async_changed(asio::use_awaitable);
  stop_.reset();
}

namespace client {

Captions spawn(asio::any_io_executor executor, Config config, std::unique_ptr<AudioSource> source,
               std::shared_ptr<KeyProvider> keys) {
  auto [captions_out, captions_in] = base::make_watch(CaptionState{});
  auto [status_out, status_in] = base::make_watch(Status::connecting());
  auto [stop_out, stop_in] = base::make_watch(false);
  auto [finished_out, finished_in] = base::make_watch(false);
  auto run = std::make_unique<Run>(std::move(config), std::move(source), std::move(keys), std::move(captions_out),
                                   std::move(status_out), std::move(stop_in));
  // The run is dropped inside its task, before `finished` is told.
  auto task = [](std::unique_ptr<Run> run) -> asio::awaitable<void> { co_await run->run(); };
  // The completion handler runs after a normal return and after an exception alike, and drops the
  // exception, so `shutdown` sees the end in both cases.
  asio::co_spawn(asio::make_strand(executor), task(std::move(run)),
                 [finished = std::make_shared<base::WatchSender<bool>>(std::move(finished_out))](std::exception_ptr) {
                   finished->send(true);
                 });
  return Captions(std::move(captions_in), std::move(status_in), std::move(stop_out), std::move(finished_in));
}

}  // namespace client
}  // namespace live_captions
