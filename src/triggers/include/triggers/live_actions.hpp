#pragma once
// What firing needs of the live keys: carrying out a live action. The live
// keys register their implementation as managed state when they start; without
// one a live item fails.
#include "triggers/records.hpp"

namespace shell {
class App;
}

namespace triggers {

class LiveActions {
 public:
  virtual ~LiveActions() = default;
  // Carries out the action; whether it was done.
  virtual bool run(shell::App& app, const LiveAction& action) = 0;
};

}  // namespace triggers
