#pragma once
// What the latest state-report reply says about this computer and account.
#include <optional>
#include <string>
#include <vector>

#include "help_proto/verify.hpp"

namespace help_session {

struct Ctx {
  std::vector<help_proto::PublicKey> desk_keys;  // view and control payloads
  std::vector<help_proto::PublicKey> fix_keys;   // fix payloads and operations
  std::optional<std::string> uid;                // the signed-in account's user id
  std::optional<std::string> dev;                // dev_of(device token); none without a token
  bool remote_on = false;                        // the reply's remote-help switch
  bool chat_open = false;                        // the support chat is open in the front end

  help_proto::KeyLists key_lists() const { return {desk_keys, fix_keys}; }
};

}  // namespace help_session
