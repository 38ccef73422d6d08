#include "voice_mixer.hpp"

#include "mixer/people.hpp"
#include "mixer/run.hpp"

namespace app {
namespace {

class MixerTables final : public podcast_voice::Mixer {
 public:
  std::vector<std::optional<float>> mic_levels() const override { return mixer::run::mic_levels(); }
  std::array<std::optional<float>, 4> guest_levels() const override { return mixer::people::guest_levels(); }
  void set_mic_gain(std::size_t index, float gain) override { mixer::people::MIC_GAIN.set(index, gain); }
  void set_guest_gain(std::size_t index, float gain) override { mixer::people::GUEST_GAIN.set(index, gain); }
};

}  // namespace

std::shared_ptr<podcast_voice::Mixer> voice_mixer() { return std::make_shared<MixerTables>(); }

}  // namespace app
