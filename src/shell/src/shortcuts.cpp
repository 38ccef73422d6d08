/*
 * Grabs key combinations on the X root window and calls a handler when one is pressed, whichever
 * window has the focus. The object has its own X connection and a map from each registered
 * shortcut to its key code. The owner watches the descriptor from fd and calls dispatch, which
 * matches key events against that map. Registering swaps the process-wide X error handler for a
 * moment.
 */
#include "shell/shortcuts.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <array>
#include <vector>

#include <fmt/format.h>

namespace shell {
namespace {

// X matches a grab's modifiers exactly, and Caps Lock and Num Lock (usually Mod2) count as
// modifiers. Each shortcut is thus grabbed four times, once for every state of the two locks.
constexpr std::array<unsigned, 4> kIgnoredLocks{0, LockMask, Mod2Mask, LockMask | Mod2Mask};

unsigned x_modifiers(unsigned modifiers) {
  unsigned mask = 0;
  if (modifiers & kShift) mask |= ShiftMask;
  if (modifiers & kControl) mask |= ControlMask;
  if (modifiers & kAlt) mask |= Mod1Mask;
  if (modifiers & kSuper) mask |= Mod4Mask;
  return mask;
}

// Grab errors arrive asynchronously; this trap catches them while a grab is
// made. Only used on the thread that owns the shortcut connection.
int g_grab_error = 0;
int trap_error(::Display*, XErrorEvent* event) {
  // Returning lets the program go on, where Xlib's default handler would end it.
  g_grab_error = event->error_code;
  return 0;
}

}  // namespace

struct GlobalShortcuts::Display {
  ::Display* x = nullptr;
  ~Display() {
    if (x) XCloseDisplay(x);
  }
};

std::expected<std::unique_ptr<GlobalShortcuts>, std::string> GlobalShortcuts::open(Handler handler) {
  auto display = std::make_unique<Display>();
  display->x = XOpenDisplay(nullptr);
  if (!display->x) return std::unexpected(std::string("cannot open the X display"));
  // Held keys then send presses without releases in between, which is how
  // repeats are told apart.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display->x, True, &supported);
  return std::unique_ptr<GlobalShortcuts>(new GlobalShortcuts(std::move(display), std::move(handler)));
}

GlobalShortcuts::GlobalShortcuts(std::unique_ptr<Display> display, Handler handler)
    : display_(std::move(display)), handler_(std::move(handler)) {}

GlobalShortcuts::~GlobalShortcuts() {
  while (!grabbed_.empty()) unregister_shortcut(grabbed_.begin()->first);
}

std::expected<void, std::string> GlobalShortcuts::register_shortcut(const Shortcut& shortcut) {
  if (grabbed_.contains(shortcut)) return {};
  const KeySym sym = XStringToKeysym(shortcut.key.c_str());
  // A known key name may still have no key on this keyboard; XKeysymToKeycode then gives 0, and
  // both cases end in the same error.
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_->x, sym);
  if (code == 0) return std::unexpected(fmt::format("unknown key \"{}\"", shortcut.key));
  const ::Window root = DefaultRootWindow(display_->x);
  // Brings in errors of earlier requests while the old handler is still set, so the trap sees
  // those of the grabs alone.
  XSync(display_->x, False);
  g_grab_error = 0;
  auto previous = XSetErrorHandler(trap_error);
  for (unsigned locks : kIgnoredLocks)
    XGrabKey(display_->x, code, x_modifiers(shortcut.modifiers) | locks, root, False, GrabModeAsync, GrabModeAsync);
  // Waits until the server has handled the grabs; without it their errors would reach the restored
  // handler.
  XSync(display_->x, False);
  XSetErrorHandler(previous);
  if (g_grab_error != 0) {
    // Some of the four grabs may have worked, so all are undone and a failed shortcut leaves
    // nothing behind.
    for (unsigned locks : kIgnoredLocks) XUngrabKey(display_->x, code, x_modifiers(shortcut.modifiers) | locks, root);
    XSync(display_->x, False);
    return std::unexpected(g_grab_error == BadAccess ? std::string("the shortcut is taken by another program")
                                                     : fmt::format("X error {}", g_grab_error));
  }
  grabbed_.emplace(shortcut, code);
  return {};
}

void GlobalShortcuts::unregister_shortcut(const Shortcut& shortcut) {
  const auto found = grabbed_.find(shortcut);
  if (found == grabbed_.end()) return;
  const ::Window root = DefaultRootWindow(display_->x);
  for (unsigned locks : kIgnoredLocks)
    XUngrabKey(display_->x, found->second, x_modifiers(shortcut.modifiers) | locks, root);
  XFlush(display_->x);
  // Has to come last: the destructor passes a reference to the key inside this very entry.
  grabbed_.erase(found);
}

int GlobalShortcuts::fd() const { return ConnectionNumber(display_->x); }

void GlobalShortcuts::dispatch() {
  constexpr unsigned kCounted = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
  // Empties the whole queue, since events Xlib has already read no longer make the descriptor
  // readable.
  while (XPending(display_->x) > 0) {
    XEvent event;
    XNextEvent(display_->x, &event);
    if (event.type == KeyRelease) {
      down_[event.xkey.keycode] = false;
      continue;
    }
    if (event.type != KeyPress) continue;
    bool& held = down_[event.xkey.keycode];
    if (held) continue;  // a repeat of a key still held
    held = true;
    // Drops lock and mouse button bits, so Control+K with Num Lock on still equals a shortcut with
    // kControl alone.
    const unsigned mask = event.xkey.state & kCounted;
    std::vector<Shortcut> pressed;  // the handler may change the registrations
    for (const auto& [shortcut, code] : grabbed_)
      if (code == event.xkey.keycode && x_modifiers(shortcut.modifiers) == mask) pressed.push_back(shortcut);
    for (const auto& shortcut : pressed) handler_(shortcut);
  }
}

}  // namespace shell
