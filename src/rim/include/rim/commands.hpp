#pragma once
// The rim light's two page commands.
#include <expected>
#include <string_view>

#include "api/api_error.hpp"
#include "json/value.hpp"
#include "rim/rim.hpp"

namespace rim {

// "rim_set": applies the settings sent by the page of window `from`; a save
// error fails with "rim_failed" after the settings were applied.
std::expected<void, api::ApiError> rim_set(Rim& rim, Settings settings, bool save, std::string_view from);

// "rim_state": the settings with the display list of this moment.
json::Value rim_state_answer(Rim& rim);

}  // namespace rim
