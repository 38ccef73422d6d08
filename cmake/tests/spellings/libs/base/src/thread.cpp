/*
 * Starts a thread that does nothing and detaches it, so the caller never waits.
 */
#include <thread>

void base_may() { std::thread([] {}).detach(); }
