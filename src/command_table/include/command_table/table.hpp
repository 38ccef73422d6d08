#pragma once
// The table of every page command: names, arguments, the objects each
// receives, where it runs and which windows may call it. The modules that own
// the handlers list their commands; this joins the lists.
#include <span>

#include "router/command.hpp"

namespace command_table {

std::span<const router::Command> command_table();

}  // namespace command_table
