/*
 * In builds without NDEBUG, binds the object to the first thread that checks it and panics when
 * another thread does.
 */
#include "base/sequence_check.hpp"

#ifndef NDEBUG
#include <sstream>

#include "base/panic.hpp"

namespace base {

void SequenceCheck::check(std::source_location where) const {
  const std::thread::id here = std::this_thread::get_id();
  std::thread::id bound{};
  // A failed exchange writes the current owner into bound, which both recognises a repeat call and
  // names the owner in the message.
  if (owner_.compare_exchange_strong(bound, here) || bound == here) return;
  std::ostringstream message;
  message << "called on thread " << here << ", confined to thread " << bound;
  panic(message.str(), where);
}

}  // namespace base
#endif
