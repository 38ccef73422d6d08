#pragma once
// Whether a fix operation only reads or changes something. Names match
// exactly, letter case and blanks included.
#include <string_view>

namespace help_proto {

enum class OpClass { Read, Change, Unknown };

OpClass op_class(std::string_view name);

}  // namespace help_proto
