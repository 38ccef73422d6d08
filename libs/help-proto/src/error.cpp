/*
 * Turns each refusal reason into a fixed phrase, which the formatter in the header prints.
 */
#include "help_proto/error.hpp"

namespace help_proto {

std::string_view text_of(Error error) {
  switch (error) {
    case Error::NoDeskKey: return "no desk key";
    case Error::BadEncoding: return "bad encoding";
    case Error::BadSignature: return "bad signature";
    case Error::BadPayload: return "bad payload";
    case Error::WrongVersion: return "wrong version";
    case Error::WrongKind: return "wrong kind";
    case Error::BadField: return "bad field";
    case Error::TooLarge: return "too large";
  }
  // Reached only by a value outside the enumerators, since every case returns.
  return "bad payload";
}

}  // namespace help_proto
