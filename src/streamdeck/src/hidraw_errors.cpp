#include "hidraw_errors.hpp"

#include <cerrno>
#include <utility>

namespace streamdeck::hid::hidraw {
namespace {
bool refused(int error) { return error == EACCES || error == EPERM; }
bool missing(int error) { return error == ENOENT || error == ENODEV || error == ENXIO; }
}  // namespace

Error open_error(int error, int node, std::string hidapi_text) {
  // Busy stands with refused: another program holds the keypad, as the
  // exclusive-access refusal of other systems says.
  if (refused(error) || error == EBUSY || refused(node)) return {ErrorKind::PermissionDenied, std::move(hidapi_text)};
  if (missing(error) || missing(node)) return not_present();
  return {ErrorKind::Other, std::move(hidapi_text)};
}

bool device_gone(int error, bool node_exists) {
  return error == 0 || error == ENODEV || error == EIO || error == ENOENT || !node_exists;
}

}  // namespace streamdeck::hid::hidraw
