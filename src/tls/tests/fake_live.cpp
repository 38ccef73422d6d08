// A stand-in for LIVE Zovuzo: says "ready" on its standard output once set
// up, then sleeps until a signal ends it. It dies with the thread that
// started it, so a failed test leaves nothing behind; with
// TLS_FAKE_LIVE_WATCH set to a process id it dies with that process instead
// (for a copy that the set-up starts from a thread that soon ends).
//   (no argument)  ends on SIGTERM
//   stubborn       ignores SIGTERM
//   rename         carries the name "TikTok LIVE Zov", as the kernel would cut it
//   connect PORT   holds a TCP connection to 127.0.0.1:PORT
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
  const char* watch = std::getenv("TLS_FAKE_LIVE_WATCH");
  const int watched = watch ? static_cast<int>(::syscall(SYS_pidfd_open, std::atoi(watch), 0)) : -1;
  if (watched < 0) ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "stubborn") std::signal(SIGTERM, SIG_IGN);
  if (mode == "rename") ::prctl(PR_SET_NAME, "TikTok LIVE Zov");
  if (mode == "connect" && argc > 2) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[2])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 2;
  }
  std::puts("ready");
  std::fflush(stdout);
  if (watched >= 0) {
    pollfd ended{watched, POLLIN, 0};
    while (::poll(&ended, 1, -1) != 1) {
    }
    return 0;
  }
  for (;;) ::pause();
}
