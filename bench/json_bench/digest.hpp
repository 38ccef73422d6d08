#pragma once
// What a parser read from a document: its numbers and strings (keys included),
// counted and hashed without regard to order, so that trees of different
// parsers and key orders can be compared before they are timed.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>
#include <rapidjson/fwd.h>

#include "json/value.hpp"

namespace simdjson::dom {
class element;
}

namespace bench {

struct Digest {
  std::uint64_t numbers = 0;
  std::uint64_t number_hash = 0;
  std::uint64_t strings = 0;
  std::uint64_t string_hash = 0;

  // Every number as the double it stands for (a zero of either sign counts as zero).
  void add_number(double d);
  void add_string(std::string_view s);
  std::string describe() const;
  friend bool operator==(const Digest&, const Digest&) = default;
};

Digest digest(const json::Value& tree);
Digest digest(const rapidjson::Value& tree);
Digest digest(simdjson::dom::element tree);
Digest digest(const nlohmann::json& tree);

}  // namespace bench
