#pragma once
// The clip library's and the live set-up's page commands, for the command table,
// and the studio state their commands and other modules' commands receive.
#include <vector>

#include <utility>

#include "library/downloads.hpp"
#include "library/library.hpp"
#include "json/write_record.hpp"
#include "router/command.hpp"
#include "shell/app.hpp"

namespace library {

inline constexpr auto studio_param = router::state<Zovuzo>("studio");

// Runs the library's `Body(reach, arguments…)` for the running studio and
// answers its outcome as JSON.
template <auto Body, typename... Args>
router::Task reach_task(shell::App& a, std::shared_ptr<Zovuzo> s, Args... args) {
  auto answer = co_await Body(reach(a, *s), std::move(args)...);
  if (!answer) co_return std::unexpected(router::Failure(std::move(answer.error())));
  co_return router::Output{json::to_value(*answer)};
}

std::vector<router::Command> page_commands();

}  // namespace library
