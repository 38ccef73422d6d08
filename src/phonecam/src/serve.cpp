/*
 * Speaks HTTP/1.1 over one blocking socket. serve gathers a request head line by line, picks a
 * reply from the method and target, and for an accepted POST reads the counted body and puts it in
 * the slot. upload makes its checks on the query and head before the body is touched. The
 * connection is kept after an OPTIONS request or a fully read body; other replies close it,
 * because an unread body would be taken for the next request. One Reader lasts for the whole
 * connection, as it may already hold bytes of the request that follows.
 */
#include "serve.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "decimal.hpp"
#include "player_pool/phone_slot.hpp"

namespace phonecam::sink {
namespace {


using player_pool::phone::PhoneFormat;

constexpr std::size_t kReadBuffer = 1024 * 1024;
constexpr std::size_t kLongestHead = 8191;
constexpr std::string_view kTarget = "/frame?";

// Reads the socket through one buffer, as lines or as a counted body.
class Reader {
 public:
  explicit Reader(int fd) : borrowed_fd_(fd), buffer_(kReadBuffer) {}

  // Appends bytes to `out` up to and with the next "\n", taking at most
  // `limit`; false on an error, a time-out or the end of the stream.
  bool line(std::string& out, std::size_t limit) {
    for (std::size_t taken = 0; taken < limit;) {
      if (begin_ == end_ && !fill()) return false;
      const std::size_t n = std::min(end_ - begin_, limit - taken);
      const char* start = buffer_.data() + begin_;
      const auto* newline = static_cast<const char*>(std::memchr(start, '\n', n));
      const std::size_t used = newline ? static_cast<std::size_t>(newline - start) + 1 : n;
      out.append(start, used);
      begin_ += used;
      taken += used;
      if (newline) return true;
    }
    // The limit ran out before a newline came. This also counts as success, so the caller has to
    // check the length itself.
    return true;
  }

  // Exactly `out.size()` bytes; false on an error, a time-out or the end.
  bool exactly(std::vector<std::uint8_t>& out) {
    for (std::size_t got = 0; got < out.size();) {
      if (begin_ == end_ && !fill()) return false;
      // Body bytes that arrived together with the head are used first, and bytes beyond
      // `out.size()` stay buffered for the next request.
      const std::size_t n = std::min(end_ - begin_, out.size() - got);
      std::memcpy(out.data() + got, buffer_.data() + begin_, n);
      begin_ += n;
      got += n;
    }
    return true;
  }

 private:
  bool fill() {
    for (;;) {
      const ssize_t n = ::recv(borrowed_fd_, buffer_.data(), buffer_.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      // Zero is the client's end of stream, and a time-out shows as -1. Only an interrupted call
      // is tried again.
      if (n <= 0) return false;
      begin_ = 0;
      end_ = static_cast<std::size_t>(n);
      return true;
    }
  }

  int borrowed_fd_;
  std::vector<char> buffer_;
  // The unread bytes are those from begin_ up to end_. fill overwrites the buffer from its start,
  // so it may run only when the two are equal.
  std::size_t begin_ = 0, end_ = 0;
};

// `keep` is false unless set, so a refusal that gives only a status closes the connection.
struct Reply {
  std::string_view status;
  bool keep = false;
};

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would by
    // default end the process. send may take only part of the bytes, hence the loop.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool answer(int fd, const Reply& reply) {
  // The zero length tells the client where the reply ends when the connection stays open. The
  // origin header goes out with refusals too, so a page can read their status.
  return send_all(fd, "HTTP/1.1 " + std::string(reply.status) +
                          "\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Methods: POST\r\n"
                          "Content-Length: 0\r\nConnection: " +
                          (reply.keep ? "keep-alive" : "close") + "\r\n\r\n");
}

// The value of the first "name=" parameter of the query, taken as it is.
std::optional<std::string_view> param(std::string_view query, std::string_view name) {
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // The "=" must follow the name directly. For "width=5&w=640" and the name "w", the first pair
    // has "i" there and is passed over, and the result is "640". A bare "w=" gives an empty value,
    // not nullopt.
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
      return pair.substr(name.size() + 1);
    if (amp == std::string_view::npos) return std::nullopt;
    query.remove_prefix(amp + 1);
  }
}

// Every byte is compared, so the time taken does not tell how much matched.
bool same_token(std::string_view given, std::string_view token) {
  // Equal sizes are also what keeps both indexes in range below.
  if (given.size() != token.size()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < token.size(); ++i)
    differ |= static_cast<unsigned char>(given[i] ^ token[i]);
  return differ == 0;
}

std::string_view trim_ascii(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// The first "Content-Length" line of the head whose value is a number.
std::optional<std::size_t> content_length(std::string_view head) {
  // The search starts at the first newline, which leaves the request line out. A Content-Length
  // line without a usable number is passed over and the search goes on.
  std::size_t at = head.find('\n');
  while (at != std::string_view::npos) {
    const std::size_t next = head.find('\n', at + 1);
    const std::string_view line = head.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
    if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
      if (base::equal_ignoring_ascii_case(trim_ascii(line.substr(0, colon)), "content-length"))
        if (auto length = decimal<std::size_t>(trim_ascii(line.substr(colon + 1)))) return length;
    }
    at = next;
  }
  return std::nullopt;
}

struct Upload {
  std::uint32_t width = 0, height = 0;
  PhoneFormat format = PhoneFormat::Bgra;
  std::uint16_t rotation = 0;
  std::size_t length = 0;
};

// The upload's parameters in the order they are checked, or the refusal.
std::expected<Upload, Reply> upload(std::string_view query, std::string_view head, std::string_view token) {
  // The token comes first, so a request without the right one gets 403 whatever else is wrong with
  // it.
  const auto t = param(query, "t");
  if (!t || !same_token(*t, token)) return std::unexpected(Reply{"403 Forbidden"});
  const Reply bad{"400 Bad Request"};
  Upload up;
  const auto width = side(param(query, "w")), height = side(param(query, "h"));
  if (!width || !height) return std::unexpected(bad);
  up.width = *width;
  up.height = *height;
  const auto fmt = param(query, "fmt");
  const auto format = fmt ? player_pool::phone::parse_format(*fmt) : std::nullopt;
  if (!format) return std::unexpected(bad);
  up.format = *format;
  const auto rotation = player_pool::phone::parse_rot(param(query, "rot").value_or("0"));
  if (!rotation) return std::unexpected(bad);
  up.rotation = *rotation;
  const auto length = content_length(head);
  if (!length) return std::unexpected(Reply{"411 Length Required"});
  // Checked before a byte of the body is read, so no request makes the receiver hold more than one frame.
  up.length = static_cast<std::size_t>(*length);
  if (!player_pool::phone::check_frame(up.width, up.height, up.format, up.length)) return std::unexpected(bad);
  return up;
}

bool limit_time(int fd, int option, std::chrono::milliseconds limit) {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(limit).count();
  // The microseconds field holds less than a second: 1500 ms becomes 1 s and 500000 us. The socket
  // takes a limit of zero as no time-out at all.
  const timeval tv{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
  return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

}  // namespace

void serve(int fd, std::string_view token, const Limits& limits, player_pool::phone::PhoneSlot& slot) {
  const int on = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // The limits hold for each single recv or send, not for a whole request. If they can't be set,
  // the connection ends here, since a silent client could block the thread without end.
  if (!limit_time(fd, SO_RCVTIMEO, limits.read) || !limit_time(fd, SO_SNDTIMEO, limits.write)) return;
  Reader reader(fd);
  std::vector<std::uint8_t> body;  // reused from frame to frame
  std::string head;
  for (;;) {
    head.clear();
    for (;;) {
      const std::size_t before = head.size();
      // The limit leaves room for one byte too many, which is how an overlong head shows. With
      // 8000 bytes read, up to 192 more may come, and a head that reaches 8192 ends the connection
      // without a reply.
      if (!reader.line(head, kLongestHead + 1 - before) || head.size() > kLongestHead) return;
      std::string_view line = std::string_view(head).substr(before);
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
      // A line of nothing but white space ends the head. When it is the very first line, the
      // target below is empty and the reply is 404.
      if (line.empty()) break;
    }
    std::string_view request = std::string_view(head).substr(0, head.find('\n'));
    if (request.ends_with('\r')) request.remove_suffix(1);
    const std::size_t blank = request.find(' ');
    const std::string_view method = request.substr(0, blank);
    std::string_view target = blank == std::string_view::npos ? std::string_view() : request.substr(blank + 1);
    target = target.substr(0, target.find(' '));

    Reply reply;
    // A browser may ask with OPTIONS before it posts, so this is answered for any target and
    // without a token.
    if (method == "OPTIONS") {
      reply = {"204 No Content", true};
    } else if (!target.starts_with(kTarget)) {
      reply = {"404 Not Found"};
    } else if (method != "POST") {
      reply = {"405 Method Not Allowed"};
    } else if (auto up = upload(target.substr(kTarget.size()), head, token); !up) {
      reply = up.error();
    } else {
      body.resize(up->length);
      if (!reader.exactly(body)) return;
      // The whole body has been read by now, so even a frame the slot refuses leaves the
      // connection in step for the next one.
      const bool stored = slot.put(up->width, up->height, up->format, up->rotation, body).has_value();
      reply = {stored ? "200 OK" : "400 Bad Request", true};
    }
    if (!answer(fd, reply) || !reply.keep) return;
  }
}

}  // namespace phonecam::sink
