#pragma once
// Settings with the rim on and lit on one screen.
#include <string>

#include "rim/settings.hpp"

namespace rim_test {

inline rim::Settings lit(const std::string& id) {
  rim::Settings s;
  s.on = true;
  s.screens[id].on = true;
  return s;
}

}  // namespace rim_test
