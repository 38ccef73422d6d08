#pragma once
// Field codec for the link's enumerations: a value is its bare lower-case name
// and nothing else. The record engine's own keyword reader also takes the
// one-key-object form {"name": null}; the link never writes that form, so its
// readers refuse it with the type error.
#include <optional>
#include <string_view>
#include <type_traits>

#include "json/json.hpp"

namespace show_link::msg {

struct BareName {
  template <typename Source, typename E>
  bool read(Source& s, std::optional<E>& out) const {
    const json::Peek k = s.peek();
    if (k == json::Peek::Bad) return false;
    if (k == json::Peek::Null) {
      out.reset();
      return s.take_null();
    }
    return read(s, out.emplace());
  }

  template <typename Source, typename E>
    requires std::is_enum_v<E>
  bool read(Source& s, E& out) const {
    const json::Peek k = s.peek();
    if (k == json::Peek::Bad) return false;
    if (k != json::Peek::String) return s.fail_invalid_type("variant identifier");
    std::string_view name;
    if (!s.take_string(name)) return false;
    constexpr auto& names = json::shape<E>.names;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) {
        out = static_cast<E>(i);
        return true;
      }
    }
    return s.fail(json::unknown_variant(name, names));
  }

  template <typename T>
  json::Value to_value(const T& value) const {
    return json::to_value(value);
  }
};

}  // namespace show_link::msg
