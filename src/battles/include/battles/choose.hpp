#pragma once
// What the commands make of what they read: the progress of an import page,
// the clips that become powers, and the preview of an import.
#include <functional>
#include <vector>

#include "battles/records.hpp"

namespace battles {

// At most this many powers in a list, and in a preview's count.
inline constexpr std::size_t kMaxPowers = 48;

// The page's progress; "done" stays none.
Step step_of(const Page& page);

// The clips that become powers, in order. Without a layout every clip of
// `own`, then of `shared` (an item in both comes twice); with one, the clips
// the keys name, by key index (stable), each once, `own` before `shared`.
std::vector<std::reference_wrapper<const Item>> power_items(const Setup& setup);

Found found(const Setup& setup);

}  // namespace battles
