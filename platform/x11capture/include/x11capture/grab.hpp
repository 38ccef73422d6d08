#pragma once
// Grabbing the pictures of one window or one monitor, each grabber on an X
// connection of its own. Displays are read from the root window through
// shared memory; windows from the off-screen picture the server keeps of them
// while they are redirected (automatically, so they stay on screen), also
// through shared memory, at the window's pixel size.
#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

namespace x11capture {

enum class OpenError {
  kCannotStart,  // no X display, or shared memory or window redirection missing
  kNotFound,     // no such window, or no active monitor with that output
};

class Grabber {
 public:
  // The top-level window with that X window id.
  static std::expected<std::unique_ptr<Grabber>, OpenError> window(std::uint32_t id);
  // The active monitor whose first output has that id.
  static std::expected<std::unique_ptr<Grabber>, OpenError> display(std::uint32_t output);
  ~Grabber();

  // One picture into `pixels` (4 x width x height bytes, B, G, R, A, rows
  // packed); false when the window or monitor could not be read (closed,
  // unmapped, gone, or the connection broke). A window's size is read anew on
  // every grab. Thread rules: one thread at a time.
  bool grab(std::vector<std::uint8_t>& pixels, std::uint32_t& width, std::uint32_t& height);

  struct State;

 private:
  explicit Grabber(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace x11capture
