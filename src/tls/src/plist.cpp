/*
 * Finds one string value in the top dictionary of an XML property list. Reader first turns the
 * whole document into a tree of Elements, consuming rest_ from the front as it goes, and
 * plist_string then walks the dictionary's key and value pairs. A document that is malformed at
 * any point the reader checks gives no value, even if the wanted key came before the error.
 * Attributes, comments and processing instructions are read over and leave nothing in the tree.
 */
#include "tls/plist.hpp"

#include <cstdint>
#include <vector>

#include "base/hex.hpp"
#include "base/utf8.hpp"

namespace tls {
namespace {

// Bounds the recursion between element and content, so deeply nested input can't exhaust the
// stack. The root is depth 0, so 64 levels are accepted and a 65th is refused.
constexpr std::size_t kDepthLimit = 64;

// Text before, between and after the children is joined into one string, so its position among
// them is lost.
struct Element {
  std::string name;
  std::string text;  // the character data directly inside, entities decoded
  std::vector<Element> children;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A recursive-descent reader of one XML document; every method answers false
// once the text is found malformed.
class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(text) {}

  bool document(Element& root) {
    // A UTF-8 byte order mark is allowed only at the very start.
    if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
    // Exactly one root element is accepted; anything but white space, comments, instructions or a
    // document type after it makes the document malformed.
    return misc() && element(root, 0) && misc() && rest_.empty();
  }

 private:
  void skip_space() {
    while (!rest_.empty() && is_space(rest_.front())) rest_.remove_prefix(1);
  }

  // Skips past `end`; false when it never comes.
  bool skip_past(std::string_view end) {
    const auto at = rest_.find(end);
    if (at == std::string_view::npos) return false;
    rest_.remove_prefix(at + end.size());
    return true;
  }

  // The document type line, with an internal subset in brackets if any.
  bool doctype() {
    // A ">" inside the brackets belongs to a declaration of the subset, so only one outside them
    // ends the line.
    int brackets = 0;
    while (!rest_.empty()) {
      const char c = rest_.front();
      rest_.remove_prefix(1);
      if (c == '[') ++brackets;
      else if (c == ']') --brackets;
      else if (c == '>' && brackets <= 0) return true;
      else if (c == '"' || c == '\'') {
        // Quoted text is skipped whole, so a bracket or ">" in it is not counted. The view covers
        // the local c, which outlives the call.
        if (!skip_past(std::string_view(&c, 1))) return false;
      }
    }
    return false;
  }

  // White space, comments, processing instructions and the document type.
  bool misc() {
    for (;;) {
      skip_space();
      if (rest_.starts_with("<!--")) {
        if (!skip_past("-->")) return false;
      } else if (rest_.starts_with("<?")) {
        if (!skip_past("?>")) return false;
      } else if (rest_.starts_with("<!DOCTYPE")) {
        if (!doctype()) return false;
      } else {
        return true;
      }
    }
  }

  // Takes everything up to white space or one of / > < =, without checking that the characters are
  // legal in an XML name. An empty name is refused.
  bool name(std::string& out) {
    std::size_t n = 0;
    while (n < rest_.size() && !is_space(rest_[n]) && rest_[n] != '/' && rest_[n] != '>' && rest_[n] != '<' &&
           rest_[n] != '=')
      ++n;
    if (n == 0) return false;
    out.assign(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return true;
  }

  // Attributes are read over and dropped; `empty` tells "/>" from ">".
  bool start_tag_end(bool& empty) {
    for (;;) {
      skip_space();
      if (rest_.starts_with("/>")) {
        rest_.remove_prefix(2);
        empty = true;
        return true;
      }
      if (rest_.starts_with(">")) {
        rest_.remove_prefix(1);
        empty = false;
        return true;
      }
      std::string attribute;
      if (!name(attribute)) return false;
      skip_space();
      if (!rest_.starts_with("=")) return false;
      rest_.remove_prefix(1);
      skip_space();
      if (rest_.empty() || (rest_.front() != '"' && rest_.front() != '\'')) return false;
      // Copied before the view moves on, because the value must end with the same kind of quote it
      // began with; the other kind may appear inside it.
      const char quote = rest_.front();
      rest_.remove_prefix(1);
      if (!skip_past(std::string_view(&quote, 1))) return false;
    }
  }

  // Called with rest_ at the "&". For "&lt;" the semicolon is at 3, so ref is the 2 characters
  // from position 1, "lt", and 4 characters are consumed. Names other than the five predefined
  // ones are refused, even if the document type declares them.
  bool reference(std::string& out) {
    const auto end = rest_.find(';');
    if (end == std::string_view::npos) return false;
    const std::string_view ref = rest_.substr(1, end - 1);
    rest_.remove_prefix(end + 1);
    if (ref == "lt") out.push_back('<');
    else if (ref == "gt") out.push_back('>');
    else if (ref == "amp") out.push_back('&');
    else if (ref == "quot") out.push_back('"');
    else if (ref == "apos") out.push_back('\'');
    else if (ref.starts_with('#')) return character(ref.substr(1), out);
    else return false;
    return true;
  }

  // Decodes the part after "#": "65" and "x41" both give 65, the letter A, the second as 4 * 16 +
  // 1.
  static bool character(std::string_view digits, std::string& out) {
    unsigned base = 10;
    if (digits.starts_with('x')) {
      base = 16;
      digits.remove_prefix(1);
    }
    // Eight digits can't overflow the 32-bit code: the largest values are 99999999 and 0xFFFFFFFF.
    // Longer runs are refused even if they are only padded with zeros.
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t code = 0;
    for (const char c : digits) {
      unsigned digit = 0;
      // The hex lookup counts only in base 16, so "4A" without the x is refused.
      if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
      else if (const auto hex = base::hex_digit(c); base == 16 && hex) digit = *hex;
      else return false;
      code = code * base + digit;
    }
    // Zero, surrogates and values past the last Unicode code point are not characters and have no
    // valid UTF-8 form.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    base::append_utf8(out, code);
    return true;
  }

  // Reads from just after the start tag through the matching end tag. The special forms that begin
  // with "<" must be tested before the plain "<", or they would be taken for child elements.
  bool content(Element& out, std::size_t depth) {
    for (;;) {
      if (rest_.empty()) return false;
      if (rest_.starts_with("</")) {
        rest_.remove_prefix(2);
        std::string closing;
        // The end tag must repeat the name of the element it closes, so crossed tags are refused.
        if (!name(closing) || closing != out.name) return false;
        skip_space();
        if (!rest_.starts_with(">")) return false;
        rest_.remove_prefix(1);
        return true;
      }
      if (rest_.starts_with("<!--")) {
        if (!skip_past("-->")) return false;
      } else if (rest_.starts_with("<![CDATA[")) {
        rest_.remove_prefix(9);
        const auto end = rest_.find("]]>");
        if (end == std::string_view::npos) return false;
        // CDATA is taken as it stands: "&lt;" inside it stays four characters.
        out.text.append(rest_.substr(0, end));
        rest_.remove_prefix(end + 3);
      } else if (rest_.starts_with("<?")) {
        if (!skip_past("?>")) return false;
      } else if (rest_.starts_with("<")) {
        out.children.emplace_back();
        // The reference to the new child stays valid during the call, since the recursion adds
        // only to the child's own list and not to this one.
        if (!element(out.children.back(), depth + 1)) return false;
      } else if (rest_.starts_with("&")) {
        if (!reference(out.text)) return false;
      } else {
        out.text.push_back(rest_.front());
        rest_.remove_prefix(1);
      }
    }
  }

  bool element(Element& out, std::size_t depth) {
    if (depth >= kDepthLimit || !rest_.starts_with("<")) return false;
    rest_.remove_prefix(1);
    bool empty = false;
    if (!name(out.name) || !start_tag_end(empty)) return false;
    // An element closed with "/>" has no content to read and keeps an empty text, so <string/>
    // gives an empty string and not a missing value.
    return empty || content(out, depth);
  }

  std::string_view rest_;
};

}  // namespace

// Only direct members of the top dictionary are looked at; a key of the same name in a nested one
// is not found.
std::optional<std::string> plist_string(std::string_view xml, std::string_view key) {
  Element root;
  if (!Reader(xml).document(root) || root.name != "plist" || root.children.size() != 1) return std::nullopt;
  const Element& dict = root.children.front();
  if (dict.name != "dict") return std::nullopt;
  const auto& members = dict.children;
  // Keys and values alternate, so the step is two, and a last key without a value is never
  // reached.
  for (std::size_t i = 0; i + 1 < members.size(); i += 2) {
    if (members[i].name != "key" || members[i].text != key) continue;
    const Element& value = members[i + 1];
    // The first matching key decides: if its value is not a plain string, the search ends without
    // looking for a later duplicate.
    if (value.name != "string" || !value.children.empty()) return std::nullopt;
    return value.text;
  }
  return std::nullopt;
}

}  // namespace tls
