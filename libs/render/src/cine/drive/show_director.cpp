// The show's director record and its file.
#include "render/detail/cine/drive/show_director.hpp"

#include <utility>

namespace render::cine::drive {

void take_director_watch(ShowDirector& show, std::optional<WatchedFile>& made) {
  // A watch on the same path is dropped, so the show keeps the one it has with its state.
  if (made && !(show.file && show.file->path == made->path)) show.file = std::move(made);
  made.reset();
}

LentDirector::LentDirector(ShowDirector& show, std::optional<WatchedFile>& file, std::vector<std::string>& queue,
                           core::fx_channels::Forced& forced)
    : show_(show), file_(file), queue_(queue), forced_(forced) {
  swap_all();
}

LentDirector::~LentDirector() { swap_all(); }

// Run by both constructor and destructor, so the second exchange returns everything, including
// changes made during the loan. The referenced objects must outlive this one.
void LentDirector::swap_all() {
  std::swap(show_.file, file_);
  std::swap(show_.queue, queue_);
  std::swap(show_.forced, forced_);
}

}  // namespace render::cine::drive
