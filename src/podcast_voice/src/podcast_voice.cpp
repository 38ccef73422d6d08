/*
 * Defines a start that does nothing with its app.
 */
#include "podcast_voice/podcast_voice.hpp"

namespace podcast_voice {

void start(shell::App&) {}

}  // namespace podcast_voice
