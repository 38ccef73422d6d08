// A file with old spellings; a comment may name std::thread( freely.
#include <thread>

void work() {
  std::thread([] {}).join();
  std::thread waiter([] {});
  waiter.detach();  // std::thread( in a comment after code is not checked
  const char* address = "http://host/"; std::thread([address] { (void)address; }).join();
  auto held = std::make_unique<std::thread>([] {});
  held->detach();
}
