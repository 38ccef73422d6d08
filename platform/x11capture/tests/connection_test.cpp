// Errors on our own X connections stay with them: an X error marks only the
// connection it arrived on, a connection the server drops ends only its own
// requests, and errors on anyone else's connection reach the handler that was
// installed before ours.
// gtest before Xlib, whose macros (None, Bool) clash with gtest names.
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "x11capture/connection.hpp"

namespace x11capture {
namespace {

int g_foreign_errors = 0;
int count_error(::Display*, XErrorEvent*) {
  ++g_foreign_errors;
  return 0;
}

// An error: asking for a window that does not exist.
void fail_a_request(::Display* x) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, 1, &attributes);
}

// One test, in order: the handler standing before ours is set before the
// first connection of ours installs its handlers.
TEST(Connection, ErrorsStayWithTheirConnection) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  XSetErrorHandler(count_error);
  ::Display* foreign = XOpenDisplay(nullptr);
  ASSERT_NE(foreign, nullptr);

  auto first = Connection::open();
  auto second = Connection::open();
  ASSERT_TRUE(first && second);

  fail_a_request(first->x());
  EXPECT_FALSE(first->sync());
  EXPECT_TRUE(second->sync());
  EXPECT_TRUE(first->sync()) << "the mark is cleared once read";
  EXPECT_EQ(g_foreign_errors, 0);

  fail_a_request(foreign);
  XSync(foreign, False);
  EXPECT_EQ(g_foreign_errors, 1);
  EXPECT_TRUE(first->sync());

  // The server drops the second connection: its requests fail from then on,
  // and the process goes on.
  const Window window = XCreateSimpleWindow(second->x(), DefaultRootWindow(second->x()), 0, 0, 4, 4, 0, 0, 0);
  ASSERT_TRUE(second->sync());
  XKillClient(foreign, window);
  XSync(foreign, False);
  EXPECT_FALSE(second->sync());
  EXPECT_TRUE(second->broken());
  XWindowAttributes attributes{};
  EXPECT_FALSE(XGetWindowAttributes(second->x(), window, &attributes));
  EXPECT_TRUE(second->failed()) << "a broken connection always fails";
  second.reset();

  EXPECT_TRUE(first->sync());
  EXPECT_FALSE(first->broken());
  XCloseDisplay(foreign);
}

}  // namespace
}  // namespace x11capture
