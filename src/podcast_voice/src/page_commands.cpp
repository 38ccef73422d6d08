/*
 * Builds the command list with one entry, which answers with the current person levels as JSON,
 * read from the app's shared Voices on each call.
 */
#include "podcast_voice/page_commands.hpp"

#include "json/write_record.hpp"
#include "podcast_voice/people.hpp"
#include "shell/app.hpp"

namespace podcast_voice {

using namespace router;
using namespace router::kinds;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(main_command(
      "podcast_levels", Windows::App,
      [](shell::App& a) -> Result { return Output{json::to_value(podcast_voice::podcast_levels(*voices_of(a)))}; },
      app));
  return t;
}

}  // namespace podcast_voice
