// Once detached, the empty thread can no longer be joined.
void generated() { std::thread([] {}).detach(); }
