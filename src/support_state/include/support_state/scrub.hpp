#pragma once
// The scrubber every text passes before it is sent to support about the
// user's machine. It removes credentials, e-mail addresses, user handles,
// file-system paths, IP addresses and token-like words, in eight passes that
// each read the whole output of the one before. It has no length limit: its
// callers cut what it gives.
#include <string>
#include <string_view>

namespace support_state {

// All eight passes.
std::string scrub(std::string_view text);

// The first pass alone: every white-space character becomes one blank, and
// the word after a word that reads "bearer" (any case, punctuation around it
// ignored) becomes "<secret>".
std::string bearer(std::string_view text);

}  // namespace support_state
