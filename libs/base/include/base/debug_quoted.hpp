#pragma once
// How error texts show a name or value: in double quotes, with quotes,
// backslashes, \n, \r, \t and \0 escaped and other control bytes written as
// \u{1f}. Header-only, so the fuzz targets that build parsers on their own
// can use it too.
#include <fmt/format.h>

#include <string>
#include <string_view>

namespace base {

inline std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (u < 0x20 || u == 0x7F)
          out += fmt::format("\\u{{{:x}}}", u);
        else
          out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace base
