/*
 * Adapts `apply` and `rim_state` for the page: a save error becomes an `ApiError`, the state a
 * JSON value.
 */
#include "rim/commands.hpp"

#include <utility>

#include "json/write_record.hpp"

namespace rim {

std::expected<void, api::ApiError> rim_set(Rim& rim, Settings settings, bool save, std::string_view from) {
  // `saved` lives only within this `if`, so its error text can be moved out.
  if (auto saved = apply(rim, std::move(settings), save, from); !saved)
    return std::unexpected(api::ApiError::local("rim_failed", std::move(saved.error())));
  return {};
}

json::Value rim_state_answer(Rim& rim) { return json::to_value(rim_state(rim)); }

}  // namespace rim
