#pragma once
// The three operations every change of the stage settings document goes
// through. The document is a generic value tree in document key order; the
// number kinds (unsigned, signed, float) stay apart. All three are pure.
#include <array>
#include <cstddef>
#include <string_view>

#include "json/value.hpp"

namespace stage {

// The largest document, measured as its compact JSON text.
inline constexpr std::size_t kMaxDocumentBytes = 65536;

// The document's two overlay sections: the stage display's and the camera's.
inline constexpr std::array<std::string_view, 2> kOverlaySections = {"monitor", "camera"};
// The styles of the nickname ("monitor"."nickname"."style") and of the
// battle ("monitor"."battleStyle") the document may hold.
inline constexpr std::array<std::string_view, 2> kNicknameStyles = {"flat", "3d"};
inline constexpr std::array<std::string_view, 3> kBattleStyles = {"classic", "flat", "3d"};

// Merges `patch` into `target`: objects key by key (a new key goes after the
// existing ones, a replaced value keeps its place); anything else, arrays and
// null included, replaces the target value. A patch never removes a key.
void merge(json::Value& target, const json::Value& patch);

// Whether a whole settings document may be stored, shown or previewed.
bool valid(const json::Value& document);

// The shallow check of one overlay layout: unsigned canvas sizes and at most
// 64 elements.
bool layout_ok(const json::Value& layout);

}  // namespace stage
