/*
 * Adapts the mix runner to the voice switcher's interface, passing calls straight to the runner
 * without keeping levels or gains here.
 */
#include "voice_mixer.hpp"

#include "mixer/people.hpp"

namespace app {
namespace {

class MixerTables final : public podcast_voice::Mixer {
 public:
  explicit MixerTables(std::shared_ptr<mixer::run::Runner> runner) : runner_(std::move(runner)) {}
  std::vector<std::optional<float>> mic_levels() const override { return runner_->mic_levels(); }
  // Four entries whatever the number of guests; an entry may be empty.
  std::array<std::optional<float>, 4> guest_levels() const override {
    return mixer::people::guest_levels(runner_->people());
  }
  void set_mic_gain(std::size_t index, float gain) override { runner_->people().mic_gain.set(index, gain); }
  void set_guest_gain(std::size_t index, float gain) override { runner_->people().guest_gain.set(index, gain); }

 private:
  // Shared, so the tables live at least as long as the adapter that reads and writes them.
  std::shared_ptr<mixer::run::Runner> runner_;
};

}  // namespace

std::shared_ptr<podcast_voice::Mixer> voice_mixer(std::shared_ptr<mixer::run::Runner> runner) {
  return std::make_shared<MixerTables>(std::move(runner));
}

}  // namespace app
