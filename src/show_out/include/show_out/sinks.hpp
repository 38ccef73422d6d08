#pragma once
// The five narrow outputs through which the show output reaches the rest of
// the studio. Each has one implementation in the studio (app_sinks.hpp);
// tests give recording fakes. All are called on the show thread under the
// show output's lock, so none may wait for the main thread.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "show_link/msg/control.hpp"
#include "showdirector/types.hpp"

namespace show_out {

using showdirector::types::CamId;
using showdirector::types::Framing;
using showdirector::types::Mood;
using showdirector::types::TransitionReason;
using Quantize = show_link::msg::At;

class Powers {
 public:
  virtual ~Powers() = default;
  virtual void fire(std::vector<std::string> ids) = 0;
  virtual void stop_all() = 0;
  virtual bool busy() = 0;
};

class Lights {
 public:
  virtual ~Lights() = default;
  // The cue's sequence number, or the link's error text.
  virtual std::expected<std::uint64_t, std::string> cue(const std::string& cue_id, Quantize at,
                                                        std::optional<std::uint32_t> hold_ms) = 0;
  virtual void release(std::uint64_t seq) = 0;
};

class OverlaySink {
 public:
  virtual ~OverlaySink() = default;
  virtual void show(const std::string& text, const std::string& user) = 0;
  virtual void clear() = 0;
};

class Cameras {
 public:
  virtual ~Cameras() = default;
  virtual void cut(CamId cam, Framing framing, std::uint32_t hold_ms) = 0;
  virtual void stop_all() = 0;
};

class Stingers {
 public:
  virtual ~Stingers() = default;
  // The cover time in milliseconds from the stinger's start, or none when no
  // stinger covers.
  virtual std::optional<std::uint32_t> play(TransitionReason reason, Mood mood, std::uint32_t ms) = 0;
};

struct Sinks {
  std::unique_ptr<Powers> powers;
  std::unique_ptr<Lights> lights;
  std::unique_ptr<OverlaySink> overlay;
  std::unique_ptr<Cameras> cameras;
  std::unique_ptr<Stingers> stingers;
};

}  // namespace show_out
