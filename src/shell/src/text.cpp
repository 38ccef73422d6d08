/*
 * Quotes text as a JSON string, decodes percent escapes and picks a content type from a file name.
 * The functions keep no state. Bytes from 0x80 up are passed through by the quoting, apart from
 * two separators, so UTF-8 input stays UTF-8.
 */
#include "shell/text.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "base/hex.hpp"

namespace shell::text {

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // Keeps the result from closing a script element when it is placed in HTML: </script>
      // becomes <\/script>. Other slashes stay as they are.
      case '/': out += (i > 0 && text[i - 1] == '<') ? "\\/" : "/"; break;
      default:
        if (c < 0x20) {
          out += fmt::format("\\u{:04x}", c);
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          // Line and paragraph separators end a line in older script engines.
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          // The separator takes three bytes in UTF-8; the loop itself steps over the third.
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::optional<std::string> percent_decode(std::string_view text) {
  auto out = base::percent_decode_strict(text);
  // A zero byte would cut the text short wherever it is used as a C string, so "a%00b" gives
  // nullopt.
  if (out && out->contains('\0')) return std::nullopt;
  return out;
}

std::string_view mime_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
      {".html", "text/html"},        {".js", "text/javascript"},   {".mjs", "text/javascript"},
      {".css", "text/css"},          {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},         {".webp", "image/webp"},       {".ico", "image/x-icon"},
      {".mp4", "video/mp4"},         {".webm", "video/webm"},       {".mov", "video/quicktime"},
      {".mp3", "audio/mpeg"},        {".wav", "audio/wav"},         {".ogg", "audio/ogg"},
      {".woff2", "font/woff2"},      {".woff", "font/woff"},        {".ttf", "font/ttf"},
      {".txt", "text/plain"},
  }};
  const auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "a.b/readme" has no extension, while
  // "x.tar.PNG" is looked up as ".png".
  if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
    std::string ext(path.substr(dot));
    for (auto& ch : ext) ch = static_cast<char>((ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch);
    for (const auto& [suffix, type] : kTypes)
      if (ext == suffix) return type;
  }
  return "application/octet-stream";
}

}  // namespace shell::text
