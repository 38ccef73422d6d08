#pragma once
// The two sentences that name the maker's web domain.
#include <string>

#include "addresses/service.hpp"

namespace api {

// "Sign in with your {domain} account."
inline std::string sign_in_message() {
  return "Sign in with your " + std::string(addresses::kMakerDomain) + " account.";
}

// "Could not reach {domain}. Check your connection."
inline std::string unreachable_message() {
  return "Could not reach " + std::string(addresses::kMakerDomain) + ". Check your connection.";
}

}  // namespace api
