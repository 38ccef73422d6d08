#pragma once
// A value's JSON text, to compare an answer with the text it should be.
#include <string>

#include "json/write.hpp"

namespace help_app::testing {

inline std::string text(const json::Value& value) { return json::to_text(value); }

}  // namespace help_app::testing
