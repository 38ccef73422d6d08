// One start of a program using the single-instance lock, for the hand-over
// test: `shell_instance_helper DIR ARGS...`. The first start prints "primary",
// waits (at most 10 s) for one hand-over and prints what it received; a later
// start prints "handed-over".
#include <poll.h>

#include <cstdio>

#include "shell/single_instance.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  shell::Handover ours{{argv + 2, argv + argc}, "/some/cwd"};
  auto taken = shell::SingleInstance::acquire(argv[1], ours);
  if (!taken) {
    std::printf("error %s\n", taken.error().c_str());
    return 1;
  }
  if (std::holds_alternative<shell::SingleInstance::HandedOver>(*taken)) {
    std::printf("handed-over\n");
    return 0;
  }
  auto& instance = std::get<shell::SingleInstance>(*taken);
  std::printf("primary\n");
  std::fflush(stdout);
  pollfd waiter{instance.listen_fd(), POLLIN, 0};
  if (poll(&waiter, 1, 10000) != 1) return 3;
  const auto handover = instance.accept_one();
  if (!handover) return 4;
  std::printf("cwd=%s", handover->cwd.c_str());
  for (const auto& arg : handover->args) std::printf(" arg=%s", arg.c_str());
  std::printf("\n");
  return 0;
}
