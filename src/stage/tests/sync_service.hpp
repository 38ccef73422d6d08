#pragma once
// The web service's stage settings endpoints on the fake service: the push
// and the fetch answer as a test sets them, and a push can be held in flight.
#include <future>
#include <string>

#include "api/testing/fake_service.hpp"

namespace stage::testing {

inline constexpr const char* kApiHost = "api.zarnell.app";
inline constexpr const char* kSettingsPath = "/app/studio/v1/stage/settings";
inline constexpr const char* kUndoPath = "/app/studio/v1/stage/support/undo";

struct Answer {
  int status = 200;
  std::string body;
};

// An error reply of the web service.
inline Answer refusal(int status, const std::string& code = "stage_conflict") {
  return {status, R"({"code":")" + code + R"(","error":"No."})"};
}

class SettingsService {
 public:
  explicit SettingsService(api::testing::FakeService& fake) {
    fake.route(kApiHost, kSettingsPath, [this](const httplib::Request& request, httplib::Response& response) {
      const Answer answer = request.method == "PUT" ? on_push(request) : fetch;
      response.status = answer.status;
      if (!answer.body.empty()) response.set_content(answer.body, "application/json");
    });
  }

  Answer push{200, R"({"rev":1})"};
  Answer fetch{200, R"({"settings":null,"rev":1})"};

  // Pushes wait until `let_go` once `hold_pushes` was called.
  void hold_pushes() { held_ = true; }
  void let_go() { gate_.set_value(); }

 private:
  Answer on_push(const httplib::Request&) {
    if (held_) gate_future_.wait_for(std::chrono::seconds(20));
    return push;
  }

  bool held_ = false;
  std::promise<void> gate_;
  std::shared_future<void> gate_future_ = gate_.get_future().share();
};

}  // namespace stage::testing
