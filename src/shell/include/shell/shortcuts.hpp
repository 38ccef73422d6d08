#pragma once
// Global shortcuts: keys grabbed on the X11 root window, so they fire whichever
// window has the focus. A shortcut fires on a key press whose modifiers are
// exactly its own (Caps Lock and Num Lock do not count); releases and the
// presses of key repeat are not delivered.
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace shell {

enum Modifier : unsigned {
  kShift = 1u << 0,
  kControl = 1u << 1,
  kAlt = 1u << 2,
  kSuper = 1u << 3,
};

struct Shortcut {
  unsigned modifiers = 0;  // Modifier bits
  std::string key;         // an X key name: "1", "a", "F5"
  friend bool operator<(const Shortcut& a, const Shortcut& b) {
    return std::pair(a.modifiers, a.key) < std::pair(b.modifiers, b.key);
  }
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// Used on one thread only: the one that calls `dispatch`.
class GlobalShortcuts {
 public:
  using Handler = std::function<void(const Shortcut&)>;

  // Opens its own connection to the X display named by DISPLAY.
  static std::expected<std::unique_ptr<GlobalShortcuts>, std::string> open(Handler handler);
  ~GlobalShortcuts();
  GlobalShortcuts(const GlobalShortcuts&) = delete;
  GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

  // Fails when the key is unknown or another program holds the combination.
  std::expected<void, std::string> register_shortcut(const Shortcut& shortcut);
  void unregister_shortcut(const Shortcut& shortcut);
  bool is_registered(const Shortcut& shortcut) const { return grabbed_.contains(shortcut); }

  // The connection's descriptor, for the event loop to watch.
  int fd() const;
  // Reads every pending X event and calls the handler for each shortcut press.
  void dispatch();

 private:
  struct Display;
  GlobalShortcuts(std::unique_ptr<Display> display, Handler handler);
  std::unique_ptr<Display> display_;
  Handler handler_;
  std::map<Shortcut, unsigned> grabbed_;  // shortcut -> key code
  std::map<unsigned, bool> down_;         // key code -> held (to drop repeats)
};

}  // namespace shell
