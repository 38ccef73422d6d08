#include "json/write.hpp"

#include <charconv>
#include <cmath>
#include <span>

#include "base/hex.hpp"

namespace json {
namespace {

// Lays out the shortest digits of a float: decimal notation while the point
// stays within 16 digits (and for values down to 1e-5), otherwise an exponent.
template <typename F>
std::optional<std::string> format_shortest(F v) {
  if (!std::isfinite(v)) return std::nullopt;
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string_view sci(buf, result.ptr - buf);
  std::string out;
  std::size_t i = 0;
  if (sci[0] == '-') {
    out.push_back('-');
    i = 1;
  }
  std::string digits;
  for (; i < sci.size() && sci[i] != 'e'; ++i)
    if (sci[i] != '.') digits.push_back(sci[i]);
  int exponent = 0;  // the text after 'e' is "+dd" or "-dd"
  const char* exp_text = sci.data() + i + 1;
  std::from_chars(exp_text + (*exp_text == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  if (point > 0 && point <= 16) {
    if (length <= point) {
      out += digits;
      out.append(point - length, '0');
      out += ".0";
    } else {
      out.append(digits, 0, point);
      out.push_back('.');
      out.append(digits, point);
    }
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(-point, '0');
    out += digits;
  } else {
    out.push_back(digits[0]);
    if (length > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out += std::to_string(exponent);
  }
  return out;
}

void newline(std::string& out, int level) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(level) * 2, ' ');
}

void append_value(std::string& out, const Value& v, Style style, int level) {
  switch (v.kind()) {
    case Kind::Null: out += "null"; return;
    case Kind::Bool: out += *v.if_bool() ? "true" : "false"; return;
    case Kind::Unsigned: out += std::to_string(*v.if_unsigned()); return;
    case Kind::Signed: out += std::to_string(*v.if_signed()); return;
    case Kind::Float: {
      const double d = *v.if_float();
      const auto text = v.is_single() ? format_float(static_cast<float>(d)) : format_double(d);
      out += text ? *text : "null";
      return;
    }
    case Kind::String: append_quoted(out, *v.if_string()); return;
    case Kind::Array: {
      const Array& items = *v.if_array();
      out.push_back('[');
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.push_back(',');
        if (style == Style::Pretty) newline(out, level + 1);
        append_value(out, items[i], style, level + 1);
      }
      if (style == Style::Pretty && !items.empty()) newline(out, level);
      out.push_back(']');
      return;
    }
    case Kind::Object: {
      const Object& object = *v.if_object();
      out.push_back('{');
      bool first = true;
      for (const Member& m : object) {
        if (!first) out.push_back(',');
        first = false;
        if (style == Style::Pretty) newline(out, level + 1);
        append_quoted(out, m.key);
        out += style == Style::Pretty ? ": " : ":";
        append_value(out, m.value, style, level + 1);
      }
      if (style == Style::Pretty && !object.empty()) newline(out, level);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

std::optional<std::string> format_double(double v) { return format_shortest(v); }
std::optional<std::string> format_float(float v) { return format_shortest(v); }

void append_quoted(std::string& out, std::string_view s) {
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += base::hex_text(std::span(&c, 1));
    }
  }
  out.append(s, run);
  out.push_back('"');
}

void append_text(std::string& out, const Value& value, Style style) { append_value(out, value, style, 0); }

std::string to_text(const Value& value, Style style) {
  std::string out;
  append_text(out, value, style);
  return out;
}

}  // namespace json
