/*
 * Downloads catalogue media and puts it in the assets folder only once its size and digest match
 * the catalogue entry. Both kinds of fetch first check whether the item is already there, then
 * download to a part file; a loop is renamed into place, a world is unpacked by the installer. The
 * download step checks the entry, makes the folder and cleans up after a failure, while the stream
 * step runs the request and feeds a sink. The sink's callbacks can only answer yes or no, so it
 * stores the precise error for the stream step to pick up after the request ends.
 */
#include "stage_output/media_fetch.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "api/checked_fetch.hpp"
#include "api/rules.hpp"
#include "base/files.hpp"
#include "base/hex.hpp"
#include "base/owned_fd.hpp"
#include "stage_output/media.hpp"
#include "stage_world/world.hpp"

namespace stage_output {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;

constexpr std::chrono::seconds kDownloadTimeLimit{900};

// Only ASCII letters are folded, and texts of different length are unequal, so a shortened digest
// never matches.
bool same_hex(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

bool is_file(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

struct DigestDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The body as it streams in: counted against the size, digested, written.
class Sink {
 public:
  Sink(const MediaItem& item, const Progress& progress) : item_(item), progress_(progress) {}

  // Nothing is opened until the status and the declared length are accepted. The length is
  // optional and only a larger one is refused here; a body that turns out too short is caught in
  // finish.
  bool head(const api::http::Head& head, const fs::path& target) {
    if (head.status < 200 || head.status > 299) return fail(not_downloaded());
    if (const auto length = head.content_length(); length && *length > item_.size) return fail(unusable());
    // O_TRUNC discards what an earlier run left in the part file, and O_NOFOLLOW makes the open
    // fail if the name is a symbolic link.
    fd_.reset(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    // digest_ is null when OpenSSL could not allocate the context, so it is tested before use.
    if (!fd_ || !digest_ || EVP_DigestInit_ex(digest_.get(), EVP_sha256(), nullptr) != 1)
      return fail(not_saved());
    return true;
  }

  bool data(std::string_view chunk) {
    count_ += chunk.size();
    // Checked before writing, so the file never grows beyond the promised size, even if the server
    // declared no length.
    if (count_ > item_.size) return fail(unusable());
    EVP_DigestUpdate(digest_.get(), chunk.data(), chunk.size());
    // write may take only part of the chunk; the loop goes on with the rest and repeats a call
    // interrupted by a signal.
    while (!chunk.empty()) {
      const ssize_t written = ::write(fd_.get(), chunk.data(), chunk.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return fail(not_saved());
      chunk.remove_prefix(static_cast<std::size_t>(written));
    }
    if (progress_) progress_(count_, item_.size);
    return true;
  }

  // At the end of a complete body.
  std::expected<void, api::ApiError> finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The count is compared first, so the digest is only finalised for a body of the right size.
    // SHA-256 yields 32 bytes, hence 64 hexadecimal digits to compare.
    if (count_ != item_.size || EVP_DigestFinal_ex(digest_.get(), digest, &length) != 1 ||
        !same_hex(base::hex_text(std::span(digest, length)), item_.sha256))
      return std::unexpected(unusable());
    // Closed by hand because close can still report a write error; release gives up ownership
    // first, so the descriptor isn't closed a second time.
    if (::close(fd_.release()) != 0) return std::unexpected(not_saved());
    return {};
  }

  const std::optional<api::ApiError>& failure() const { return failure_; }

 private:
  bool fail(api::ApiError error) {
    failure_ = std::move(error);
    return false;
  }

  // Both are references, so the item and the progress callback must outlive the sink; stream's
  // caller keeps them alive while it awaits.
  const MediaItem& item_;
  const Progress& progress_;
  base::OwnedFd fd_;
  std::uint64_t count_ = 0;
  std::unique_ptr<EVP_MD_CTX, DigestDeleter> digest_{EVP_MD_CTX_new()};
  std::optional<api::ApiError> failure_;
};

// `install` on the blocking pool; a worker that fails counts as a write failure.
asio::awaitable<std::expected<void, std::string_view>> install_world(const FetchContext& context,
                                                                     const fs::path& package, const MediaItem& item) {
  // The closure owns copies of everything the worker needs. The coroutine reads them through the
  // closure, so `work` must stay alive in this frame until the await below is done.
  auto work = [package, assets = context.assets, id = item.id,
               sha = item.sha256]() -> asio::awaitable<std::expected<void, std::string_view>> {
    co_return stage_world::install(package, assets, id, sha);
  };
  try {
    co_return co_await asio::co_spawn(context.blocking, work(), asio::use_awaitable);
  } catch (...) {
    co_return std::unexpected(stage_world::kCouldNotWrite);
  }
}

}  // namespace

api::ApiError gone() { return api::ApiError::local("bad_asset", std::string(kBackgroundGone)); }
api::ApiError unusable() { return api::ApiError::local("bad_asset", std::string(kBackgroundUnusable)); }
api::ApiError not_downloaded() { return api::ApiError::local("network", std::string(kBackgroundNotDownloaded)); }
api::ApiError not_saved() { return api::ApiError::local("cache", std::string(kBackgroundNotSaved)); }

Fetched fetch_loop(const FetchContext& context, const MediaItem& item) {
  const auto loop = loop_path(context.assets, item.id);
  if (!loop) co_return std::unexpected(unusable());
  if (is_file(*loop)) co_return std::expected<void, api::ApiError>{};  // finished while this run waited
  // Only the upper limit is checked here; a size of 0 is turned away by download.
  if (item.size > kMaxLoopBytes) co_return std::unexpected(unusable());
  fs::path part = *loop;
  part.replace_extension(".part");
  if (auto downloaded = co_await download(context, item, part); !downloaded) co_return downloaded;
  std::error_code error;
  fs::rename(part, *loop, error);
  if (error) {
    remove_quietly(part);
    co_return std::unexpected(not_saved());
  }
  co_return std::expected<void, api::ApiError>{};
}

Fetched fetch_world(const FetchContext& context, const MediaItem& item) {
  if (!stage_world::world_dir(context.assets, item.id)) co_return std::unexpected(unusable());
  if (stage_world::current(context.assets, item.id, item.sha256)) co_return std::expected<void, api::ApiError>{};
  if (item.size == 0 || item.size > kMaxWorldBytes) co_return std::unexpected(unusable());
  const fs::path package = stage_world::beside(context.assets, item.id, "zip.part");
  if (auto downloaded = co_await download(context, item, package); !downloaded) co_return downloaded;
  const auto installed = co_await install_world(context, package, item);
  // The package is only a means to install, so it goes whether or not the installation succeeded.
  remove_quietly(package);
  if (installed) co_return std::expected<void, api::ApiError>{};
  // The installer reports errors as texts: its write failure becomes a "cache" error, any other
  // one means the package itself is unusable.
  co_return std::unexpected(installed.error() == stage_world::kCouldNotWrite ? not_saved() : unusable());
}

Fetched download(const FetchContext& context, const MediaItem& item, const fs::path& target) {
  // Checked before the folder is made or anything is requested, so a bad entry leaves no trace on
  // disk.
  if (item.size == 0 || !api::under(context.media_base, item.url)) co_return std::unexpected(unusable());
  if (!base::create_private_dirs(target.parent_path())) co_return std::unexpected(not_saved());
  auto streamed = co_await stream(context, item, target);
  if (!streamed) remove_quietly(target);
  co_return streamed;
}

Fetched stream(const FetchContext& context, const MediaItem& item, const fs::path& target) {
  Sink sink(item, context.progress);
  api::http::Request request;
  request.url = item.url;
  request.time_limit = kDownloadTimeLimit;
  // These callbacks refer to the local sink and to target, which is valid because this coroutine's
  // frame stays in place while the request is awaited.
  request.on_head = [&](const api::http::Head& head) { return sink.head(head, target); };
  request.on_data = [&](std::string_view chunk) { return sink.data(chunk); };
  // Made outside the co_await expression: g++ 12 destroys a closure handed
  // into one twice.
  auto fetching = api::fetch_checked(context.client, std::move(request), [base = context.media_base](std::string_view url) {
    return api::under(base, url);
  });
  const api::http::Reply reply = co_await std::move(fetching);
  // Looked at before the ending: when the sink itself stopped the transfer, its own error, say a
  // full disk, must win over the general one for that ending.
  if (sink.failure()) co_return std::unexpected(*sink.failure());
  switch (reply.ending) {
    case api::http::Ending::Complete:
      // Size and digest are judged only for a complete body; a transfer cut short is reported as a
      // network error instead of a bad background.
      co_return sink.finish();
    case api::http::Ending::Refused:
      co_return std::unexpected(unusable());
    default:
      co_return std::unexpected(not_downloaded());
  }
}

}  // namespace stage_output
