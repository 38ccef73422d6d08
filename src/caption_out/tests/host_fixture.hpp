#pragma once
// The caption commands with an output of their own, a data folder in the
// test's folder, recorded events, and the account fixture's fake web service,
// token store and runtime.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "account/testing/fixture.hpp"
#include "caption_out/commands.hpp"
#include "test_support/eventually.hpp"

namespace caption_out::testing {

// A microphone of silence that never ends.
class Silence final : public live_captions::AudioSource {
 public:
  std::uint32_t sample_rate() const override { return 16000; }
  bool read(std::vector<float>& samples) override {
    samples.insert(samples.end(), 320, 0.0f);
    return true;
  }
};

class Events {
 public:
  void add(std::string_view event, std::string_view payload) {
    std::lock_guard lock(mutex_);
    seen_.push_back(std::string(event) + " " + std::string(payload));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(seen_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> seen_;
};

class HostTest : public account::testing::AccountTest {
 protected:
  Host host() {
    Host h;
    h.data_dir = [folder = data] { return std::optional(folder); };
    h.emit = [events = events](std::string_view event, std::string_view payload) { events->add(event, payload); };
    h.executor = runtime.executor();
    h.blocking = runtime.blocking_executor();
    h.output = owned_output;
    h.run_setup = run_setups;
    return h;
  }
  std::filesystem::path file() const { return data / "show" / "captions.json"; }

  std::filesystem::path data = dir.path() / "data";
  std::shared_ptr<Events> events = std::make_shared<Events>();
  std::shared_ptr<Output> owned_output = std::make_shared<Output>();
  Output& output = *owned_output;
  std::shared_ptr<RunSetups> run_setups = std::make_shared<RunSetups>();
};

inline std::string text_of(const CaptionsState& state) { return json::to_text(state.to_value()); }

}  // namespace caption_out::testing
