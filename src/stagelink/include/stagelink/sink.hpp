#pragma once
// The stage rules' cue sink: rule cues go to the Stage as cue messages, live
// events as signal and live messages, each through the service's running
// link. One sink is installed at start-up and shared by every thread that
// runs rules.
#include <atomic>
#include <expected>
#include <memory>
#include <string>

#include "stagelink/service.hpp"
#include "stagerules/stagerules.hpp"

namespace stagelink {

// A gift of this many coins or more is big, and also tells the Stage "big_gift".
inline constexpr std::uint64_t kBigGift = 500;

class StageLinkSink final : public stagerules::CueSink {
 public:
  explicit StageLinkSink(std::shared_ptr<Service> service) : service_(std::move(service)) {}

  void cue(const stagerules::CueRequest& request) override;
  // True while a link runs and the Stage said hello on its connection.
  bool connected() override;
  void signal(const stagerules::Event& event) override;

  // Logs "stage link: {}" once per run of failures; a success ends the run,
  // and "skipped, Stage starting" is never logged.
  void note(const std::expected<void, std::string>& result);

 private:
  std::shared_ptr<Service> service_;
  std::atomic<bool> noted_{false};
};

}  // namespace stagelink
