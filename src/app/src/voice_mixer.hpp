#pragma once
// The podcast voice switcher's view of the audio mixer: the levels it reads
// and the per-person gains it writes are the mixer's own tables.
#include <memory>

#include "podcast_voice/people.hpp"

namespace app {

std::shared_ptr<podcast_voice::Mixer> voice_mixer();

}  // namespace app
