#pragma once
// The studio's windows as the X server shows them: found by title with
// xdotool, and closed as a window manager's close button closes them.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support/x_desktop.hpp"

namespace app_test {

// The output of a shell command, with its exit status.
inline std::pair<int, std::string> shell_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, out};
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  return {::pclose(pipe), out};
}

// Asks the window with this title to close, as its title bar's close button does.
inline bool close_by_hand(const std::string& title) {
  const auto [status, out] = shell_output("xdotool search --name '" + title + "'");
  if (status != 0 || out.empty()) return false;
  return test_support::ask_to_close(static_cast<std::uint32_t>(std::stoul(out)));
}

// The sizes, e.g. "460x64", of the windows on the screen whose title matches `title`.
inline std::vector<std::string> shown_sizes(const std::string& title) {
  const auto [status, out] = shell_output("xdotool search --onlyvisible --name '" + title +
                                          "' getwindowgeometry %@ 2>/dev/null | sed -n 's/ *Geometry: //p'");
  std::vector<std::string> sizes;
  if (status != 0) return sizes;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) sizes.push_back(line);
  return sizes;
}

}  // namespace app_test
