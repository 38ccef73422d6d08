#pragma once
// A screen share for test builds: this studio shares no screen, so a view
// session would end as soon as it is allowed. The pretend share starts at
// once and stands in for support's end too, sending its heartbeats, so that
// a page test sees the session bar and stops the session from it.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "help_app/media.hpp"

namespace app {

class PretendShare final : public help_app::media::HelpMedia {
 public:
  ~PretendShare() override;

  std::expected<help_app::media::Started, std::string> start(std::string sdp, std::string fp,
                                                             help_app::media::OnEvent on_event) override;
  void add_ice(json::Value) override {}
  void send(std::string) override {}
  void stop() override;

 private:
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread beats_;
};

}  // namespace app
