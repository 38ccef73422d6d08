// A second studio process for the deck lock tests: takes the deck lock as the
// studio does, prints "held", "unlocked" (held without a lock) or "busy", and
// keeps what it took until its standard input closes.
#include <unistd.h>

#include <cstdio>

#include "streamdeck/deck_lock.hpp"

int main() {
  const auto guard = streamdeck::take_deck_lock();
  std::puts(!guard ? "busy" : guard->locked() ? "held" : "unlocked");
  std::fflush(stdout);
  if (!guard) return 0;
  char byte;
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
  return 0;
}
