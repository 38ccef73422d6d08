#pragma once
// The error text of a failed system call: what was called, then what errno says.
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace camcore {

inline std::string errno_text(std::string_view what) {
  const int error = errno;
  return std::string(what) + ": " + std::strerror(error);
}

}  // namespace camcore
