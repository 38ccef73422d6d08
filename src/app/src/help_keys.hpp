#pragma once
// Remote support's keys. A release build uses only the keys built in; a test
// build (ZZ_TEST_NETWORK) started with ZZ_TEST_HELP_FIX_KEY (64 hex digits)
// takes that fix key instead, so a test can sign fix sessions with a key made
// at test time, and with ZZ_TEST_HELP_DESK_KEY that support desk key, so a
// test can sign view sessions, which then share a pretend screen
// (pretend_share.hpp).
namespace shell {
class App;
}

namespace app {

void install_help_keys(shell::App& app);

}  // namespace app
