#pragma once
// The show director's overrides: one record for the whole show, fed by the
// director file of the scene set last. Scene switches, subject swaps and
// the prewarm keep it, so a command reaches whatever scene is on the stage
// when the file is read, and stays there after the next switch.
#include <optional>
#include <string>
#include <vector>

#include "core/fx_forced.hpp"
#include "render/detail/cine/drive/command_files.hpp"

namespace render::cine::drive {

struct ShowDirector {
  std::optional<WatchedFile> file;  // none before the first cinematic scene
  std::vector<std::string> queue;
  core::fx_channels::Forced forced;
};

// Takes the director watch a scene set has just made, unless the show
// already watches that file: then its own watch stays, so a change made
// while another scene of the folder was set (or prewarmed) is still seen.
// `made` is left empty either way.
void take_director_watch(ShowDirector& show, std::optional<WatchedFile>& made);

// Lends the show's file, queue and record to a scene's drive for one frame:
// the drive reads and applies the file and the scene's readers read the
// record where they always do, and what the frame changed stays with the
// show when the loan ends. A second frame within the file's poll interval
// (the other scene of a crossfade) does not read the file again.
class LentDirector {
 public:
  LentDirector(ShowDirector& show, std::optional<WatchedFile>& file, std::vector<std::string>& queue,
               core::fx_channels::Forced& forced);
  ~LentDirector();
  LentDirector(const LentDirector&) = delete;
  LentDirector& operator=(const LentDirector&) = delete;

 private:
  void swap_all();

  ShowDirector& show_;
  std::optional<WatchedFile>& file_;
  std::vector<std::string>& queue_;
  core::fx_channels::Forced& forced_;
};

}  // namespace render::cine::drive
