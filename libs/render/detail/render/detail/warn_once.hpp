#pragma once
// `OnceLog`: the renderer's report of warnings that a scene or model would
// otherwise repeat. A scene built again (prewarmed, then set) repeats none of
// its warnings, and a model with a bad key loads on while its author hears
// of each distinct fault once. Each renderer makes its own and passes it to
// the loads and builds it starts, so two renderers in one process each tell
// their faults.
#include <memory>
#include <string_view>

namespace render {

// A handle: copies share one set of lines seen, so a loader thread holds a
// copy of its renderer's. Any thread.
class OnceLog {
 public:
  // A log of its own that has seen nothing yet.
  OnceLog();
  // A log that tells nothing: for a model read for its shape alone, whose
  // surface keys nothing draws.
  static OnceLog quiet();

  // Prints "behaviour: {message}; using none" and a line break on standard
  // error the first time this log meets `message`.
  void warn(std::string_view message) const;
  // Logs `line` the first time this log meets it.
  void log(std::string_view line) const;

 private:
  struct Seen;
  explicit OnceLog(std::shared_ptr<Seen> seen);
  std::shared_ptr<Seen> seen_;  // null: quiet
};

}  // namespace render
