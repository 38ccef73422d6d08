#pragma once
// Which help window of one label a destroy event is about, and whether it is
// the user's. The window system names a destroyed window by its label alone,
// and a label has one window at a time, so the oldest window not yet destroyed
// is the one that went. A window the app asked to close goes later, on the
// event loop: its destroy declines nothing, and an opening that met it still
// standing is carried out once it has gone. Any thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace help_app {

class WindowGenerations {
 public:
  // An opening: `exists` (asked under the lock, so that no destroy slips in
  // between) tells whether a window of the label stands. None when one does;
  // when that one is closing, the opening waits for it to go. Otherwise the
  // generation of the window to make.
  std::optional<std::uint64_t> begin_open(const std::function<bool()>& exists);
  // The window of `generation` could not be made.
  void failed(std::uint64_t generation);
  // The app asks the window of the label to close; a waiting opening is off.
  void closing();

  struct Gone {
    bool by_user = false;  // the newest window, not one the app closed
    bool reopen = false;   // an opening waited for it to go
  };
  // A window of the label was destroyed; none when none was standing.
  std::optional<Gone> destroyed();

  // The last generation handed out: how often a window of the label was made or tried.
  std::uint64_t opened() const;

 private:
  struct Standing {
    std::uint64_t generation = 0;
    bool closing = false;
  };
  mutable std::mutex mutex_;
  std::uint64_t opened_ = 0;
  std::deque<Standing> standing_;  // oldest first
  bool waiting_ = false;
};

}  // namespace help_app
