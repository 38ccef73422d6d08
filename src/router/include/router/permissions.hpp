#pragma once
// The window permission table: which windows may call which command. The shell
// asks it before it routes a call.
#include <string_view>

#include "router/router.hpp"
#include "shell/command.hpp"

namespace router {

class Permissions : public shell::CommandPermissions {
 public:
  explicit Permissions(const Router& router) : router_(router) {}

  // A name that is no command is allowed here, so that the router answers it
  // with the not-found text.
  bool allowed(std::string_view command, std::string_view window) const override;

 private:
  const Router& router_;
};

}  // namespace router
