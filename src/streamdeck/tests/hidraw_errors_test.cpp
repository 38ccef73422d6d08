/*
 * Checks how errno values from a hidraw device are sorted: open_error picks the ErrorKind and text
 * for a failed open, and device_gone decides whether a later failure means the deck was removed.
 */
#include "hidraw_errors.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace streamdeck::hid::hidraw {
namespace {

TEST(HidrawErrorsTest, OpenFailures) {
  struct Case {
    const char* what;
    // A 0 in either field means that source gave no errno; a refusal by the node alone is still
    // enough for PermissionDenied.
    int error, node;
    ErrorKind kind;
    const char* text;
  };
  const Case cases[] = {
      {"node not ours", EACCES, EACCES, ErrorKind::PermissionDenied, "hidapi text"},
      {"not permitted", EPERM, 0, ErrorKind::PermissionDenied, "hidapi text"},
      {"busy", EBUSY, 0, ErrorKind::PermissionDenied, "hidapi text"},
      {"errno lost, node refuses", 0, EACCES, ErrorKind::PermissionDenied, "hidapi text"},
      {"node gone", ENOENT, ENOENT, ErrorKind::NotConnected, "deck not present"},
      {"device gone", ENODEV, 0, ErrorKind::NotConnected, "deck not present"},
      {"anything else", EMFILE, 0, ErrorKind::Other, "hidapi text"},
  };
  for (const Case& c : cases) EXPECT_EQ(open_error(c.error, c.node, "hidapi text"), (Error{c.kind, c.text})) << c.what;
}

TEST(HidrawErrorsTest, DeviceGone) {
  struct Case {
    const char* what;
    int error;
    bool node_exists, gone;
  };
  // EINVAL stands here twice: it means gone when the node is missing and a mere refusal while the
  // node exists.
  const Case cases[] = {
      {"hang-up reported by poll", 0, true, true},
      {"read after removal", EIO, true, true},
      {"write after removal", ENODEV, true, true},
      {"node removed", EINVAL, false, true},
      {"report refused", EINVAL, true, false},
      {"pipe error", EPIPE, true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(device_gone(c.error, c.node_exists), c.gone) << c.what;
}

}  // namespace
}  // namespace streamdeck::hid::hidraw
