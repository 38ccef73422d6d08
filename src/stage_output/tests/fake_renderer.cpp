// A stand-in renderer for the supervisor's tests. It appends every line it
// reads to the log file named by its second argument and behaves as its first
// argument says:
//   ready        reply {"ready":true} after the first line; on the quit line log
//                "left on quit" and exit
//   crash        exit with status 3 after the first line
//   ready-crash  reply {"ready":true} after the first line, then exit with status 3
//   closed       reply {"event":"closed_by_user"} after the first line, then exit
//   error        reply an error text with control characters after the first line
//   ignore-quit  never exit by itself, not even when its input ends
//   logs         as ready, and write a stamped and an unstamped line to standard error
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  std::ofstream log(argv[2], std::ios::app);
  std::string line;
  bool first = true;
  while (std::getline(std::cin, line)) {
    log << line << std::endl;
    if (first) {
      first = false;
      if (mode == "logs") std::cerr << "2026-12-17T08:00:00.000Z info ready for the stage\nno scene yet" << std::endl;
      if (mode == "ready" || mode == "ready-crash" || mode == "logs") std::cout << R"({"ready":true})" << std::endl;
      if (mode == "crash" || mode == "ready-crash") return 3;
      if (mode == "closed") {
        std::cout << R"({"event":"closed_by_user"})" << std::endl;
        return 0;
      }
      if (mode == "error") std::cout << R"({"error":"line one\nline\ttwo"})" << std::endl;
    }
    if (line == R"({"quit":true})" && mode != "ignore-quit") {
      log << "left on quit" << std::endl;
      return 0;
    }
  }
  while (mode == "ignore-quit") pause();
  return 0;
}
