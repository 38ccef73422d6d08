#pragma once
// The table of every page command: names, arguments, the objects each
// receives, where it runs and which windows may call it.
#include <span>

#include "router/command.hpp"

namespace router {

inline constexpr std::size_t kCommandCount = 200;

std::span<const Command> command_table();

}  // namespace router
