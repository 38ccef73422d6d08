#pragma once
// The framings a camera may be given, all of them.
#include <vector>

#include "showdirector/types.hpp"

namespace showcams_test {

inline const std::vector<showdirector::types::Framing> kAll{
    showdirector::types::Framing::Wide, showdirector::types::Framing::Face, showdirector::types::Framing::Hands};

}  // namespace showcams_test
