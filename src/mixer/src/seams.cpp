#include "mixer/seams.hpp"

namespace mixer::seams {

Seams& SEAMS() {
  static Seams* const seams = new Seams();  // never freed: producers may outlive static destruction
  return *seams;
}

bool push_stage(std::span<const float> samples) {
  Seams& seams = SEAMS();
  std::lock_guard lock(seams.mutex);
  if (!seams.stage) return false;
  return seams.stage->write(samples.first(samples.size() & ~std::size_t{1}));
}

void detach() {
  Seams& seams = SEAMS();
  std::lock_guard lock(seams.mutex);
  ++seams.detach_count;
  seams.first_input.reset();
  seams.stage.reset();
  seams.flagged_input.reset();
}

}  // namespace mixer::seams

namespace mixer {

ChatOut& CHAT_OUT() {
  static ChatOut chat_out;
  return chat_out;
}

void note_chat_out(std::optional<std::string_view> device_id) {
  ChatOut& chat_out = CHAT_OUT();
  std::lock_guard lock(chat_out.mutex);
  if (chat_out.device_id == device_id) return;
  chat_out.device_id = device_id ? std::optional<std::string>(*device_id) : std::nullopt;
}

}  // namespace mixer
