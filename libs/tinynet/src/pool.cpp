#include "tinynet/pool.hpp"

#include <fmt/format.h>

#include "base/panic.hpp"

namespace tinynet::pool {

Pool::Pool(std::size_t threads) : fork_join_("tinynet", threads) {
  // The workers started so far are joined as the panic leaves.
  if (const auto& error = fork_join_.start_error()) base::panic(fmt::format("spawn tinynet worker: {}", *error));
}

void Pool::report(const base::ForkJoin::Outcome& outcome) {
  if (outcome.first_part) std::rethrow_exception(outcome.first_part);
  if (outcome.other_part) base::panic("tinynet worker panicked");
}

}  // namespace tinynet::pool
