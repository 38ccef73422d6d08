#pragma once
// The studio has no microphone source for live captions. A test build
// (ZZ_TEST_NETWORK) started with ZZ_TEST_CAPTIONS_ENDPOINT set gets a silent
// one and sends its captions runs to that speech service instead; any other
// build installs nothing.
namespace shell {
class App;
}

namespace app {

void install_test_captions(shell::App& app);

}  // namespace app
