#include "help_input/op.hpp"

namespace help_input {

std::string_view name_of(Reject reject) {
  switch (reject) {
    case Reject::Shape: return "Shape";
    case Reject::Blocked: return "Blocked";
    case Reject::NotAllowed: return "NotAllowed";
  }
  return "Shape";
}

}  // namespace help_input
