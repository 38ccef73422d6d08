#pragma once
// A module beside the highest one, in its layer.
namespace mid {
struct Shape {};
inline int level() { return 2; }
}  // namespace mid
