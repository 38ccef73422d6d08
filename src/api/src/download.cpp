// Api::download_to: a file streamed to disk under a size limit, kept only
// when it arrived whole.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "api/api.hpp"
#include "api/checked_fetch.hpp"
#include "api/rules.hpp"
#include "base/owned_fd.hpp"

namespace api {
namespace {

ApiError bad_link() { return ApiError::local("bad_response", "Video link is not valid."); }
ApiError no_download() { return ApiError::local("network", "Could not download the video. Try again."); }
ApiError too_large() { return ApiError::local("too_large", "This video is too large to save."); }
ApiError cache_failed() { return ApiError::local("cache", "Could not save the video on this computer."); }

// The file being written; on destruction, unless kept, it is closed and the
// path deleted (also a file that stood there before the download).
class PartFile {
 public:
  explicit PartFile(std::filesystem::path path) : path_(std::move(path)) {}
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile() {
    close();
    if (!kept_) {
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
    }
  }

  // Private to the user: the file may hold what the account downloaded.
  bool open() {
    fd_.reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    return is_open();
  }

  bool is_open() const { return static_cast<bool>(fd_); }

  bool write(std::string_view piece) {
    while (!piece.empty()) {
      const ssize_t written = ::write(fd_.get(), piece.data(), piece.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      piece.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  bool finish() {
    const bool closed = close();
    kept_ = closed;
    return closed;
  }

 private:
  bool close() {
    // Closed here rather than by the owner: a failed close can lose written data.
    return !fd_ || ::close(fd_.release()) == 0;
  }

  std::filesystem::path path_;
  base::OwnedFd fd_;
  bool kept_ = false;
};

}  // namespace

boost::asio::awaitable<std::expected<void, ApiError>> Api::download_to(std::string url, std::filesystem::path path,
                                                                       std::uint64_t limit) const {
  PartFile file(path);
  if (!url.starts_with("https://") && !url.starts_with(base_)) co_return std::unexpected(bad_link());

  // A link on the sample prefix or the battles media must stay there on every hop.
  const bool battles = battles_media_ok(url);
  AddressCheck stays = [this, &url, battles](std::string_view hop) {
    return redirect_kept(url, hop) && (!battles || battles_media_ok(hop));
  };

  // The file is made once the status and the stated length have passed.
  std::optional<ApiError> failure;
  http::Request request;
  request.url = url;
  request.byte_cap = limit;
  request.on_head = [](const http::Head& head) { return head.status >= 200 && head.status <= 299; };
  request.on_data = [&](std::string_view piece) {
    if (!file.is_open() && !file.open()) failure = cache_failed();
    else if (!file.write(piece)) failure = cache_failed();
    return !failure;
  };
  const http::Reply reply = co_await fetch_checked(client_, std::move(request), std::move(stays));

  switch (reply.ending) {
    case http::Ending::Refused: co_return std::unexpected(bad_link());
    case http::Ending::OverCap: co_return std::unexpected(too_large());
    case http::Ending::Stopped: co_return std::unexpected(failure.value_or(no_download()));
    case http::Ending::NoAnswer:
    case http::Ending::BrokenOff: co_return std::unexpected(no_download());
    case http::Ending::Complete: break;
  }
  if ((!file.is_open() && !file.open()) || !file.finish()) co_return std::unexpected(cache_failed());
  co_return std::expected<void, ApiError>();
}

}  // namespace api
