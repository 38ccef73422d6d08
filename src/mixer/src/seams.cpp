/*
 * Holds per-app shared state, which is changed here only under the mutex stored beside it.
 */
#include "mixer/seams.hpp"

#include "shell/app.hpp"

namespace mixer::seams {

std::shared_ptr<Seams> seams_of(shell::App& app) { return app.state_or_make<Seams>(); }

bool push_stage(Seams& seams, std::span<const float> samples) {
  std::lock_guard lock(seams.mutex);
  if (!seams.stage) return false;
  // An odd last sample is left out, so that the stage stays in left and right pairs.
  return seams.stage->write(samples.first(samples.size() & ~std::size_t{1}));
}

void detach(Seams& seams) {
  // All three go under one lock, so push_stage finds either the stage or none.
  std::lock_guard lock(seams.mutex);
  ++seams.detach_count;
  seams.first_input.reset();
  seams.stage.reset();
  seams.flagged_input.reset();
}

}  // namespace mixer::seams

namespace mixer {

std::shared_ptr<ChatOut> chat_out_of(shell::App& app) { return app.state_or_make<ChatOut>(); }

void note_chat_out(ChatOut& chat_out, std::optional<std::string_view> device_id) {
  std::lock_guard lock(chat_out.mutex);
  if (chat_out.device_id == device_id) return;
  // The view belongs to the caller, so its text is copied.
  chat_out.device_id = device_id ? std::optional<std::string>(*device_id) : std::nullopt;
}

}  // namespace mixer
