#include "core/inner.hpp"

namespace show_core::inner {

std::vector<std::uint64_t> colors() { return {1}; }

}  // namespace show_core::inner
