/*
 * Builds solid-coloured surfaces, moves them through a real writer and reader, and checks the
 * pixels that come out. Pushing fills a lent surface and drains the given readers just before the
 * push; the colour and standby waits both run through one frame loop that differs only in its
 * predicate. A hand-driven socket client and a forked child under a second uid cover the
 * connections the normal client classes don't make. The waits measure their time-outs on the
 * steady clock, so a test's held clock doesn't affect them.
 */
#include "test_support.hpp"

#include "camcore/pictures.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace lensport::testing {

// Writes the first row pixel by pixel, then copies it to the others. Rows are stepped by the
// stride, which may exceed width * 4, and any padding bytes stay untouched.
void fill(camcore::SharedSurface& surface, Colour colour) {
  auto* first = surface.data();
  for (long x = 0; x < surface.width(); ++x) {
    first[x * 4] = colour.b;
    first[x * 4 + 1] = colour.g;
    first[x * 4 + 2] = colour.r;
    first[x * 4 + 3] = 255;
  }
  for (long y = 1; y < surface.height(); ++y)
    std::memcpy(surface.data() + y * surface.stride(), first, static_cast<std::size_t>(surface.width() * 4));
}

// The fill writes four bytes per pixel in b, g, r, alpha order whatever pixelFormat says. A failed
// creation throws, since there is no surface to return.
camcore::SurfaceLease filled_surface(long width, long height, Colour colour, std::uint32_t pixelFormat) {
  auto made = camcore::SharedSurface::create(width, height, pixelFormat);
  if (!made) throw std::runtime_error(made.error());
  fill(**made, colour);
  return camcore::SurfaceLease(std::move(*made));
}

// Does no bounds check, so the caller must keep x and y inside the surface. Alpha must be 255 as
// well as the colour matching.
bool pixel_is(const camcore::SharedSurface& surface, long x, long y, Colour colour) {
  const auto* p = surface.data() + y * surface.stride() + x * 4;
  return p[0] == colour.b && p[1] == colour.g && p[2] == colour.r && p[3] == 255;
}

// Starts by comparing column from + 1 with column from, so a change at from itself isn't reported.
// With black up to column 655 and teal from 656, a search from 0 gives 656.
long first_change(const camcore::SharedSurface& surface, long y, long from) {
  const auto* row = surface.data() + y * surface.stride();
  for (long x = from + 1; x < surface.width(); ++x)
    if (std::memcmp(row + x * 4, row + (x - 1) * 4, 4) != 0) return x;
  return surface.width();
}

}  // namespace lensport::testing

namespace lensport::testing {

using Clock = std::chrono::steady_clock;

bool push_colour(camcore::SinkWriter& writer, long width, long height, Colour colour,
                 std::initializer_list<camcore::SourceReader*> drainFirst, std::uint64_t timeNs) {
  const auto deadline = Clock::now() + std::chrono::seconds(1);
  while (Clock::now() < deadline) {
    if (auto lease = writer.acquire(width, height)) {
      fill(**lease, colour);
      // Drained after the fill, so little time is left for other frames to reach the readers
      // before this push.
      for (auto* reader : drainFirst) drain(*reader);
      auto pushed = writer.push(std::move(*lease), timeNs);
      // An error ends the attempt at once, whereas a push that wasn't queued, or a missing lease,
      // is tried again after 2 ms with a newly acquired surface.
      if (!pushed) return false;
      if (*pushed == camcore::Push::queued) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void drain(camcore::SourceReader& reader) { (void)reader.next(std::chrono::milliseconds(0)); }

std::optional<camcore::ReceivedFrame> wait_for_frame(camcore::SourceReader& reader, std::chrono::milliseconds timeout,
                                                     const std::function<bool(const camcore::SharedSurface&)>& wanted) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    // Passes only the time still left, so a run of unwanted frames can't stretch the total wait.
    // An error and an empty result both end it with nothing.
    auto frame = reader.next(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    if (!frame || !*frame) return std::nullopt;
    if (wanted(*(*frame)->surface)) return std::move(**frame);
  }
  return std::nullopt;
}

std::optional<camcore::ReceivedFrame> wait_for_colour(camcore::SourceReader& reader, Colour colour,
                                                      std::chrono::milliseconds timeout, Point at) {
  return wait_for_frame(reader, timeout, [&](const camcore::SharedSurface& s) {
    // The bounds come first because frames of another size may arrive while the format changes,
    // and pixel_is would read outside them.
    return at.x < s.width() && at.y < s.height() && pixel_is(s, at.x, at.y, colour);
  });
}

std::optional<camcore::ReceivedFrame> wait_for_standby(camcore::SourceReader& reader, std::chrono::milliseconds timeout) {
  const Colour background{camcore::Brand::background.b, camcore::Brand::background.g, camcore::Brand::background.r};
  return wait_for_frame(reader, timeout, [&](const camcore::SharedSurface& s) { return pixel_is(s, 0, 0, background); });
}

RawClient RawClient::connect(const std::filesystem::path& path, std::optional<camcore::wire::Role> role) {
  auto socket = camcore::PacketSocket::connect(path, camcore::Deadline(std::chrono::seconds(2)));
  if (!socket) throw std::runtime_error(socket.error());
  RawClient client{std::move(*socket)};
  // Without a role the connection stays silent, which lets a test send something else first or
  // nothing at all.
  if (role) client.hello(*role);
  return client;
}

void RawClient::hello(camcore::wire::Role role) { (void)socket.send(camcore::wire::Hello{role}); }

std::optional<camcore::Packet> RawClient::next(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    auto packet = socket.receive();
    if (packet) {
      // The greeting is skipped so that callers see only the answer to what they sent.
      if (std::holds_alternative<camcore::wire::Welcome>(packet->message)) continue;
      return std::move(*packet);
    }
    if (packet.error().status != camcore::ReceiveStatus::wouldBlock) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Reached only after a receive found nothing, so a packet already waiting is returned even
    // with a zero time-out.
    if (left.count() <= 0 || !socket.wait_readable(left)) return std::nullopt;
  }
}

bool RawClient::closed(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    auto packet = socket.receive();
    if (!packet) {
      // Only a closed status counts as the end; other receive errors lead to another try until the
      // time is up.
      if (packet.error().status == camcore::ReceiveStatus::closed) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      socket.wait_readable(left);
    }
  }
}

int run_as_foreign_uid(const std::filesystem::path& socket) {
  // Everything the child needs is made before the fork. The test process has
  // threads, and the sanitizers' wrappers of the socket calls may wait on a
  // lock one of them held at the fork, so the child calls the kernel directly.
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket.c_str(), sizeof(addr.sun_path) - 1);
  const auto hello = camcore::wire::encode(camcore::wire::Hello{camcore::wire::Role::source});
  const pid_t pid = fork();
  if (pid == 0) {
    // Changes only the effective uid. The saved uid stays root's, which is what permits the switch
    // of the file system uid below.
    if (syscall(SYS_setresuid, -1, 65534, -1) != 0) _exit(kForeignSetupFailed);
    // Back to root for the file system only, so the socket file opens while
    // the peer credentials still name the second uid.
    syscall(SYS_setfsuid, 0);
    // setfsuid reports no errors: it returns the previous id. Passing the invalid -1 changes
    // nothing and so reads back the current id, which must be 0.
    if (syscall(SYS_setfsuid, -1) != 0) _exit(kForeignSetupFailed);
    const long fd = syscall(SYS_socket, AF_UNIX, SOCK_SEQPACKET, 0);
    if (fd < 0 || syscall(SYS_connect, fd, &addr, sizeof(addr)) != 0) _exit(kForeignSetupFailed);
    // The daemon may already have closed the connection, so a failed send counts as refused.
    // MSG_NOSIGNAL keeps SIGPIPE from killing the child before it can exit with that code.
    if (syscall(SYS_sendto, fd, hello.data(), hello.size(), MSG_NOSIGNAL, nullptr, 0) < 0) _exit(kForeignRefused);
    pollfd p{static_cast<int>(fd), POLLIN, 0};
    if (syscall(SYS_poll, &p, 1, 2000) <= 0) _exit(kForeignSetupFailed);
    char answer[128];
    // Any bytes count as a welcome, without decoding them; 0 (end of connection) or an error
    // counts as refused.
    _exit(syscall(SYS_recvfrom, fd, answer, sizeof(answer), 0, nullptr, nullptr) > 0 ? kForeignWelcomed
                                                                                      : kForeignRefused);
  }
  // A child that never ends fails the test instead of hanging the suite.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child so no zombie remains; the status then shows a signal, so
      // WIFEXITED is false for the caller.
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the second uid's client did not end within 20 s";
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

}  // namespace lensport::testing
