/*
 * Detaches its empty thread because destroying a still joinable std::thread calls std::terminate.
 */
#include <thread>

void allowed() { std::thread([] {}).detach(); }
