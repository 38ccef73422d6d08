#pragma once
// X connections of our own, beside the toolkit's. Xlib keeps one error
// handler per process and its default, like the toolkit's, ends the process;
// here an X error on one of these connections only marks that connection, and
// a connection that breaks only fails its own requests. Errors on any other
// connection go to the handlers that were installed before ours.
#include <memory>

// Xlib's display, declared as Xlib declares it: a source that includes this
// header gets none of Xlib's macros (Bool, Status, None), which break later
// sources of a unity batch.
typedef struct _XDisplay Display;

namespace x11capture {

class Connection {
 public:
  // Opens the display DISPLAY names; nothing when it cannot be reached. The
  // first open installs the process-wide handlers.
  static std::unique_ptr<Connection> open();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  ::Display* x() const { return display_; }

  // Waits until the server has handled every request sent so far; false when
  // one of them failed since the last check or the connection broke. Clears
  // the error mark.
  bool sync();
  // Whether a request failed since the last check, without waiting; clears
  // the mark. A broken connection always counts as failed.
  bool failed();
  bool broken() const;

  struct Marks;

 private:
  Connection(::Display* display, std::unique_ptr<Marks> marks);

  ::Display* display_;
  std::unique_ptr<Marks> marks_;
};

// Installs the process-wide X error and I/O error handlers that keep the
// errors of our connections to those connections. Once per process; later
// calls do nothing. `Connection::open` calls it; a module that opens its own
// connection through `Connection` needs nothing more.
void install_error_handlers();

}  // namespace x11capture
