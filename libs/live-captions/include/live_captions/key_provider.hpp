#pragma once
// Hands the captions client a speech-service key: keeps the last issued key
// until shortly before it expires, spaces out requests after failures and
// remembers a refusal for good. One provider per captions run, held through a
// shared handle.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "live_captions/key.hpp"

namespace live_captions {

// Where keys come from: one request per call.
class KeyFetch {
 public:
  virtual ~KeyFetch() = default;
  virtual boost::asio::awaitable<KeyOutcome> fetch() = 0;
};

enum class Refusal : std::uint8_t { NotEnabled, SignedOut };

struct FetchedKey {
  std::string key;
  friend bool operator==(const FetchedKey&, const FetchedKey&) = default;
};
struct FetchedWait {
  std::chrono::milliseconds wait;  // no key can be had before it has passed
  friend bool operator==(const FetchedWait&, const FetchedWait&) = default;
};
using Fetched = std::variant<FetchedKey, FetchedWait, Refusal>;

class KeyProvider {
 public:
  static std::shared_ptr<KeyProvider> make(std::unique_ptr<KeyFetch> fetch);
  explicit KeyProvider(std::unique_ptr<KeyFetch> fetch) : fetch_(std::move(fetch)) {}

  // A key for use at `now_ms` (wall clock): the cached one while it is not
  // due for renewal, else a fresh one, unless a wait or a refusal stands.
  // The lock is never held across the request, so two callers at once may
  // both fetch; the later reply wins. Never fails.
  boost::asio::awaitable<Fetched> get(std::uint64_t now_ms);

  // Forgets the cached key (the speech service rejected it); a standing wait
  // or refusal stays.
  void invalidate();

 private:
  struct Cache {
    std::optional<IssuedKey> key;
    std::uint64_t retry_at_ms = 0;  // no fetch before this; 0: none
    std::uint32_t failures = 0;     // consecutive failed fetches
    std::optional<Refusal> refusal;
  };

  // The answer the cache gives without a request, if any.
  std::optional<Fetched> cached_answer_locked(std::uint64_t now_ms) const;
  Fetched settle_locked(KeyOutcome outcome, std::uint64_t now_ms);

  std::unique_ptr<KeyFetch> fetch_;
  std::mutex mutex_;
  Cache cache_;
};

}  // namespace live_captions
