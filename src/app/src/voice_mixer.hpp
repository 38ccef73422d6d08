#pragma once
// The podcast voice switcher's view of the audio mixer: the levels it reads
// and the per-person gains it writes are the tables of the studio's mix runner.
#include <memory>

#include "mixer/run.hpp"

#include "podcast_voice/people.hpp"

namespace app {

std::shared_ptr<podcast_voice::Mixer> voice_mixer(std::shared_ptr<mixer::run::Runner> runner);

}  // namespace app
