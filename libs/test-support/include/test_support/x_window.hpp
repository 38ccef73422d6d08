#pragma once
// Windows a test puts on the X display, each on a connection of its own:
// filled with one colour, with the title, class, process id and window type
// it is given. Include after gtest: Xlib's macros clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace test_support {

struct WindowSpec {
  std::string title = "A test window";
  std::string app_class{};             // none: no WM_CLASS
  std::optional<std::uint32_t> pid{};  // _NET_WM_PID
  const char* type = nullptr;          // e.g. "_NET_WM_WINDOW_TYPE_DOCK"
  std::uint32_t width = 64;
  std::uint32_t height = 48;
  std::uint32_t colour = 0x336699;  // 0xRRGGBB
  int x = 10;
  int y = 10;
  bool mapped = true;
};

class XWindow {
 public:
  explicit XWindow(const WindowSpec& spec) : x_(XOpenDisplay(nullptr)) {
    if (!x_) throw std::runtime_error("no X display");
    window_ =
        XCreateSimpleWindow(x_, DefaultRootWindow(x_), spec.x, spec.y, spec.width, spec.height, 0, 0, spec.colour);
    XStoreName(x_, window_, spec.title.c_str());
    const Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
    XChangeProperty(x_, window_, XInternAtom(x_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(spec.title.data()), static_cast<int>(spec.title.size()));
    if (!spec.app_class.empty()) {
      std::string name = "test", app = spec.app_class;
      XClassHint hint{name.data(), app.data()};
      XSetClassHint(x_, window_, &hint);
    }
    if (spec.pid) {
      const long pid = *spec.pid;
      XChangeProperty(x_, window_, XInternAtom(x_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    if (spec.type) {
      const long type = static_cast<long>(XInternAtom(x_, spec.type, False));
      XChangeProperty(x_, window_, XInternAtom(x_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&type), 1);
    }
    if (spec.mapped) XMapWindow(x_, window_);
    XSync(x_, False);
  }
  ~XWindow() {
    destroy();
    XCloseDisplay(x_);
  }
  XWindow(const XWindow&) = delete;
  XWindow& operator=(const XWindow&) = delete;

  std::uint32_t id() const { return static_cast<std::uint32_t>(window_); }
  std::string id_text() const { return std::to_string(id()); }

  void destroy() {
    if (window_ == None) return;
    XDestroyWindow(x_, window_);
    XSync(x_, False);
    window_ = None;
  }

 private:
  ::Display* x_;
  Window window_ = None;
};

}  // namespace test_support
