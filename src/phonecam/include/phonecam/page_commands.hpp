#pragma once
// The phone camera's page commands, for the command table, and the answer its
// and the guests' commands share.
#include <vector>

#include "api/api_error.hpp"
#include "json/write_record.hpp"
#include "router/command.hpp"

namespace phonecam {

// A phone or guest command's outcome: null, its record as JSON, or its error.
template <typename T>
router::Result phone_answer(std::expected<T, api::ApiError> outcome) {
  if (!outcome) return std::unexpected(router::Failure(std::move(outcome.error())));
  if constexpr (std::is_void_v<T>) return router::null_answer();
  else return router::Output{json::to_value(*outcome)};
}

std::vector<router::Command> page_commands();

}  // namespace phonecam
