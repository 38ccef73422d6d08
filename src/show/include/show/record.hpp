#pragma once
// Cleaning of the show's events: every event is cleaned once, before the
// overlay cards, the show log and the director see it, so that names are short
// single tokens, chat text is one line, and numbers are finite.
#include <string>
#include <string_view>

#include "showdirector/types.hpp"

namespace show::record {

// A name as one token: white space at both ends removed, at most 64
// characters kept, then each "#", white-space and control character made "_";
// "_" when nothing is left.
std::string token(std::string_view name);

// The comment rule, character by character: "#" becomes "_", a white-space or
// control character a blank, anything else stays.
std::string text(std::string_view comment);

// A cleaned copy: users and gift names become tokens, chat text its first 300
// characters through `text` with white space trimmed, and NaN or infinite
// tempo, strength and hands levels 0. Camera names are left as they are.
showdirector::types::Event clean(showdirector::types::Event event);

}  // namespace show::record
