#pragma once
// An environment for base's user-folder rules made of the given variables and,
// when given, the home folder of the account entry.
#include <map>
#include <optional>
#include <string>

#include "base/user_dirs.hpp"

namespace test_support {

inline base::UserEnv user_env(std::map<std::string, std::string> variables,
                              std::optional<std::string> account_home = std::nullopt) {
  return base::UserEnv{[variables = std::move(variables)](const char* name) -> std::optional<std::string> {
                         const auto found = variables.find(name);
                         if (found == variables.end()) return std::nullopt;
                         return found->second;
                       },
                       [account_home = std::move(account_home)] { return account_home; }};
}

}  // namespace test_support
