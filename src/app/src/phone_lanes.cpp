#include "phone_lanes.hpp"

#include <chrono>
#include <cstdlib>
#include <string_view>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "mixer/run.hpp"
#include "phone_decode/h264_decoder.hpp"
#include "phonecam_rtc/peer_ends.hpp"
#include "phonecam_rtc/webrtcbin_engine.hpp"
#include "player_pool/phone.hpp"

namespace app {
namespace {

#ifdef ZZ_TEST_NETWORK
// Test builds only: ZZ_TEST_PHONE_ADDRESSES (addresses joined by ",") pins the
// local addresses the peers gather on, so that a test inside a network
// namespace of loopback alone can connect a phone.
phonecam_rtc::EngineOptions engine_options() {
  phonecam_rtc::EngineOptions options;
  const char* pinned = std::getenv("ZZ_TEST_PHONE_ADDRESSES");
  for (std::string_view rest = pinned ? pinned : ""; !rest.empty();) {
    const auto comma = rest.find(',');
    options.local_addresses.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return options;
}
#else
phonecam_rtc::EngineOptions engine_options() { return {}; }
#endif

}  // namespace

std::shared_ptr<phonecam_rtc::Stack> phone_stack(shell::App& app) {
  auto& runtime = app.runtime();
  phonecam_rtc::EngineOptions options = engine_options();
  const auto phones = app.state_or_make<player_pool::phone::Phones>();
  // The threads that end the peers' pipelines belong to the stack, registered
  // until the studio's state goes: it joins them when it goes, after its
  // lanes and their peers. The peers only start them, so a peer let go on one
  // of its streaming threads never joins the end that waits for that thread.
  auto ends = std::make_shared<phonecam_rtc::PeerEnds>();
  options.peer_ends = ends->intake();
  return std::make_shared<phonecam_rtc::Stack>(phonecam_rtc::Stack{
      [&runtime, options = std::move(options), ends = std::move(ends)] {
        return phonecam_rtc::imp::api(runtime.executor(), runtime.blocking_executor(), options);
      },
      runtime.executor(),
      [mix = mixer::run::runner_of(app)](unsigned lane, std::span<const float> samples, unsigned channels) {
        mix->push_phone_pcm(lane, samples, channels);
      },
      std::make_shared<phonecam_rtc::Lanes>(phones->pictures, phones->decoders)});
}

void close_phone_lanes(shell::App& app) {
  if (app.runtime().stopped()) return;
  const auto stack = app.try_state<phonecam_rtc::Stack>();
  if (!stack) return;
  auto closed = boost::asio::co_spawn(app.runtime().executor(), phonecam_rtc::close_all(stack->lanes),
                                      boost::asio::use_future);
  (void)closed.wait_for(std::chrono::seconds(10));
  // The closed lanes' tracks ended, and with them their decoders' queues.
  app.state_or_make<player_pool::phone::Phones>()->decoders->join_retired();
}

}  // namespace app
