#pragma once
// A small reader for XML property lists, enough to read a program's
// Info.plist: the strings of the top-level dictionary.
#include <optional>
#include <string>
#include <string_view>

namespace tls {

// The string that the top-level dictionary of the XML property list `xml`
// holds for `key` (an empty <string/> is an empty string). Nothing when the
// text is not well-formed XML (a binary property list included), the root is
// not <plist> holding a <dict>, or the key is missing or holds no string.
// Nested dictionaries are not searched. The XML declaration, the document
// type line, comments, CDATA, the five predefined entities and numeric
// character references are understood.
std::optional<std::string> plist_string(std::string_view xml, std::string_view key);

}  // namespace tls
