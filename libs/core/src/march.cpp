/*
 * Builds the full parameter array, taking each value from the world's `params` or else from the
 * table's default.
 */
#include "core/march.hpp"

namespace core::march {

ParamValues MarchWorld::base() const {
  ParamValues values{};
  for (std::size_t i = 0; i < kParams.size(); ++i) {
    const auto given = params.find(std::string(kParams[i].name));
    values[i] = given != params.end() ? given->second : kParams[i].base;
  }
  return values;
}

}  // namespace core::march
