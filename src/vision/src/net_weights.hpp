#pragma once
// Where the person and pose workers get their nets: weights bytes (the
// embedded files, or a file a test hands in), and the one standard-error line
// when a net cannot be built, after which the worker never answers.
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tinynet/format.hpp"

namespace vision::nets {

// The weights file to build a net from, or why there is none.
using Weights = std::function<std::expected<std::span<const std::byte>, std::string>()>;

// A file embedded in the program.
Weights embedded(std::span<const std::byte> (*file)());
Weights given(std::vector<std::byte> file);

// "room effects: the <net> net did not load: <reason>" on standard error.
void report_not_loaded(std::string_view net, std::string_view reason);

// The net built by `create` from the weights, or nothing after the report.
template <typename Create>
auto load(std::string_view net, const Weights& weights, Create create)
    -> std::optional<typename std::invoke_result_t<Create, std::span<const std::byte>>::value_type> {
  const auto bytes = weights();
  if (!bytes) {
    report_not_loaded(net, bytes.error());
    return std::nullopt;
  }
  auto built = create(*bytes);
  if (!built) {
    report_not_loaded(net, tinynet::format::to_string(built.error()));
    return std::nullopt;
  }
  return std::move(*built);
}

}  // namespace vision::nets
