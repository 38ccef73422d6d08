#pragma once
// The router as the shell sees it: each call gets the application, its managed
// state and its runtime.
#include <span>

#include "base/sequence_check.hpp"
#include "router/router.hpp"
#include "shell/app.hpp"

namespace router {

class ShellRouter : public shell::Router {
 public:
  explicit ShellRouter(std::span<const Command> table) : router_(table) {}

  const router::Router& router() const { return router_; }
  // On the main thread only, where synchronous commands run inside the call.
  bool route(shell::App& app, shell::CommandMessage message) override;

 private:
  router::Router router_;
  base::SequenceCheck main_thread_;
};

}  // namespace router
