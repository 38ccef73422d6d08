#pragma once
// The screen-sharing media hook of remote support. The studio has no media
// implementation: `NoMedia` refuses to start, so a session that has to show
// the screen ends as failed once the user approves it.
#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "help_input/parse.hpp"
#include "json/value.hpp"

namespace help_app::media {

namespace media_event {
// One text message received on the data channel.
struct Data {
  std::string text;
};
// A local ICE candidate for the support side.
struct Candidate {
  json::Value candidate;
};
struct Closed {};
}  // namespace media_event
using MediaEvent = std::variant<media_event::Data, media_event::Candidate, media_event::Closed>;

// May be called from any thread.
using OnEvent = std::function<void(MediaEvent)>;

struct Started {
  std::string answer;        // the local SDP
  help_input::Rect screen;   // the shared display, in display pixels
};

class HelpMedia {
 public:
  virtual ~HelpMedia() = default;
  // Owns `on_event` from the call on.
  virtual std::expected<Started, std::string> start(std::string sdp, std::string fp, OnEvent on_event) = 0;
  virtual void add_ice(json::Value candidate) = 0;
  virtual void send(std::string text) = 0;
  virtual void stop() = 0;
};

class NoMedia final : public HelpMedia {
 public:
  std::expected<Started, std::string> start(std::string, std::string, OnEvent) override {
    return std::unexpected(std::string("media not available"));
  }
  void add_ice(json::Value) override {}
  void send(std::string) override {}
  void stop() override {}
};

}  // namespace help_app::media
