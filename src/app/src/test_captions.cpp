/*
 * Swaps the captions' microphone and endpoint for a test's own, before any run that should use
 * them.
 */
#include "test_captions.hpp"

#ifdef ZZ_TEST_NETWORK
#include <cstdlib>
#include <memory>
#include <vector>

#include "caption_out/host.hpp"
#include "shell/app.hpp"
#endif

namespace app {

#ifdef ZZ_TEST_NETWORK
namespace {

// 20 ms of silence at 16 kHz on every read, for ever.
class Silence final : public live_captions::AudioSource {
 public:
  std::uint32_t sample_rate() const override { return 16000; }
  bool read(std::vector<float>& samples) override {
    // Samples are appended, so what the caller already holds stays in front; 320 / 16000 gives the
    // 20 ms.
    samples.insert(samples.end(), 320, 0.0f);
    return true;
  }
};

}  // namespace

void install_test_captions(shell::App& app) {
  const char* endpoint = std::getenv("ZZ_TEST_CAPTIONS_ENDPOINT");
  if (!endpoint) return;
  // Every opening gets a new source, whichever microphone is named.
  app.state_or_make<caption_out::RunSetups>()->install(
      {.open_mic = [](std::string_view) { return std::make_unique<Silence>(); }, .endpoint = endpoint});
}
#else
void install_test_captions(shell::App&) {}
#endif

}  // namespace app
