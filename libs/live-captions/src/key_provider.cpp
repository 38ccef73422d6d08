/*
 * Answers requests for a key from a cache and fetches when the cache has no answer. The outcome of
 * a fetch is stored as a key, a lasting refusal or a time to wait for, and the next call looks
 * there first. A mutex guards that shared state, and both `_locked` methods expect the caller to
 * hold it.
 */
#include "live_captions/key_provider.hpp"

#include <algorithm>

namespace live_captions {

namespace {

constexpr std::chrono::seconds kShortestRateLimitWait{5};
constexpr std::chrono::seconds kLongestRateLimitWait{60};

template <typename... Fns>
struct Overloaded : Fns... {
  using Fns::operator()...;
};

}  // namespace

std::shared_ptr<KeyProvider> KeyProvider::make(std::unique_ptr<KeyFetch> fetch) {
  return std::make_shared<KeyProvider>(std::move(fetch));
}

boost::asio::awaitable<Fetched> KeyProvider::get(std::uint64_t now_ms) {
  {
    // The inner scope releases the lock before the fetch, so the mutex is not held while the
    // coroutine is suspended and may resume on another thread.
    std::lock_guard lock(mutex_);
    if (auto answer = cached_answer_locked(now_ms)) co_return std::move(*answer);
  }
  KeyOutcome outcome = co_await fetch_->fetch();
  std::lock_guard lock(mutex_);
  co_return settle_locked(std::move(outcome), now_ms);
}

void KeyProvider::invalidate() {
  std::lock_guard lock(mutex_);
  // A refusal or a running wait stays, so the next `get` need not lead to a fetch.
  cache_.key.reset();
}

std::optional<Fetched> KeyProvider::cached_answer_locked(std::uint64_t now_ms) const {
  // Order matters: a refusal outranks any key and nothing here lifts it, and a key still fresh is
  // given out even while a wait runs.
  if (cache_.refusal) return *cache_.refusal;
  if (cache_.key && now_ms < key::refresh_at(*cache_.key)) return FetchedKey{cache_.key->key};
  if (cache_.retry_at_ms > now_ms) return FetchedWait{std::chrono::milliseconds(cache_.retry_at_ms - now_ms)};
  return std::nullopt;
}

Fetched KeyProvider::settle_locked(KeyOutcome outcome, std::uint64_t now_ms) {
  // After a failure a cached key, if any, stays stored.
  const auto wait = [&](std::chrono::seconds seconds) -> Fetched {
    cache_.retry_at_ms = now_ms + static_cast<std::uint64_t>(seconds.count()) * 1000;
    return FetchedWait{seconds};
  };
  if (auto* issued = std::get_if<IssuedKey>(&outcome)) {
    cache_.failures = 0;
    cache_.retry_at_ms = 0;
    cache_.key = std::move(*issued);
    return FetchedKey{cache_.key->key};
  }
  return std::visit(Overloaded{
                        [&](const KeyNotEnabled&) -> Fetched {
                          cache_.key.reset();
                          return *(cache_.refusal = Refusal::NotEnabled);
                        },
                        [&](const KeySignedOut&) -> Fetched {
                          cache_.key.reset();
                          return *(cache_.refusal = Refusal::SignedOut);
                        },
                        [&](const KeyRateLimited& limited) -> Fetched {
                          ++cache_.failures;
                          // Any stated wait beyond the longest counts as the longest.
                          const auto asked = limited.retry_after_sec
                                                 ? std::chrono::seconds(std::min<std::uint64_t>(
                                                       *limited.retry_after_sec, kLongestRateLimitWait.count()))
                                                 : key::backoff(cache_.failures);
                          // A stated 2 s is raised to 5 and 300 s cut to 60; with none stated, a
                          // first failure's backoff of 1 s also becomes 5.
                          return wait(std::clamp(asked, kShortestRateLimitWait, kLongestRateLimitWait));
                        },
                        [&](const KeyOther&) -> Fetched {
                          ++cache_.failures;
                          return wait(key::backoff(cache_.failures));
                        },
                    },
                    std::get<KeyFailure>(outcome));
}

}  // namespace live_captions
