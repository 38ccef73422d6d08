#pragma once
// Reading web service answers as the client does (parsed first, then read)
// and writing them back.
#include <optional>
#include <string>
#include <string_view>

#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"

namespace api::testing {

// The record read from `text`, or none when the text or the record does not read.
template <typename T>
std::optional<T> read_answer(std::string_view text, json::ParseOptions options = {}) {
  const auto tree = json::parse(text, options);
  if (!tree) return std::nullopt;
  auto record = json::read<T>(*tree);
  if (!record) return std::nullopt;
  return std::move(*record);
}

// `text` read and written again; "unreadable" when it does not read.
template <typename T>
std::string round_trip(std::string_view text, json::ParseOptions options = {}) {
  const auto record = read_answer<T>(text, options);
  return record ? json::write(*record) : std::string("unreadable");
}

struct RoundTrip {
  std::string_view name;
  std::string_view in;
  std::string_view out;  // "unreadable" when the read fails
};

}  // namespace api::testing
