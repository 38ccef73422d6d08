/*
 * Wraps what handlers return in a Result: an ApiError becomes the failure side, an id or a JSON
 * value the output side, each moved and not copied.
 */
#include "router/result.hpp"

#include <utility>

namespace router {

Result to_result(std::expected<std::string, api::ApiError> id) {
  if (!id) return std::unexpected(Failure(std::move(id.error())));
  return Output{json::Value(std::move(*id))};
}

Result to_result(std::expected<json::Value, api::ApiError> value) {
  if (!value) return std::unexpected(Failure(std::move(value.error())));
  return Output{std::move(*value)};
}

Result to_result(json::Value value) { return Output{std::move(value)}; }

}  // namespace router
