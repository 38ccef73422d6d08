#include "x11capture/connection.hpp"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace x11capture {

struct Connection::Marks {
  ::Display* display = nullptr;
  std::atomic<bool> error{false};
  std::atomic<bool> broken{false};
};

namespace {

// The connections of ours that are open. The handlers look a connection up
// here; they never hold the lock while calling another handler.
std::mutex g_mutex;
std::vector<Connection::Marks*> g_open;
XErrorHandler g_previous_error = nullptr;
XIOErrorHandler g_previous_io_error = nullptr;

Connection::Marks* ours(::Display* display) {
  std::lock_guard lock(g_mutex);
  const auto found = std::ranges::find(g_open, display, &Connection::Marks::display);
  return found == g_open.end() ? nullptr : *found;
}

int on_error(::Display* display, XErrorEvent* event) {
  if (Connection::Marks* marks = ours(display)) {
    marks->error = true;
    return 0;
  }
  return g_previous_error ? g_previous_error(display, event) : 0;
}

// Called first when a connection breaks. For ours nothing is said here: the
// connection's exit handler marks it and lets Xlib go on.
int on_io_error(::Display* display) {
  if (ours(display)) return 0;
  return g_previous_io_error ? g_previous_io_error(display) : 0;
}

void on_broken(::Display*, void* marks) { static_cast<Connection::Marks*>(marks)->broken = true; }

}  // namespace

void install_error_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_previous_error = XSetErrorHandler(on_error);
    g_previous_io_error = XSetIOErrorHandler(on_io_error);
  });
}

std::unique_ptr<Connection> Connection::open() {
  install_error_handlers();
  ::Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  auto marks = std::make_unique<Marks>();
  marks->display = display;
  XSetIOErrorExitHandler(display, on_broken, marks.get());
  {
    std::lock_guard lock(g_mutex);
    g_open.push_back(marks.get());
  }
  return std::unique_ptr<Connection>(new Connection(display, std::move(marks)));
}

Connection::Connection(::Display* display, std::unique_ptr<Marks> marks)
    : display_(display), marks_(std::move(marks)) {}

Connection::~Connection() {
  // What is still queued is answered while the connection is ours, so that
  // its errors find the marks; a broken connection sends nothing more.
  if (!broken()) XSync(display_, False);
  {
    std::lock_guard lock(g_mutex);
    std::erase(g_open, marks_.get());
  }
  XCloseDisplay(display_);
}

bool Connection::sync() {
  if (!broken()) XSync(display_, False);
  return !failed();
}

bool Connection::failed() { return marks_->error.exchange(false) || broken(); }

bool Connection::broken() const { return marks_->broken.load(); }

}  // namespace x11capture
