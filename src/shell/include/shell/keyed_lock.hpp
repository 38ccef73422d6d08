#pragma once
// One async lock per key (a clip id, a file path): tasks of one key take
// turns, tasks of different keys run side by side. A key's entry lives while
// some task holds or waits for it and leaves with the last of them, so the
// map holds only the keys in use.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "shell/async_lock.hpp"

namespace shell {

class KeyedLock {
 public:
  // The key's lock while it lives; on going it lets the next task of the key
  // in, or removes the key's entry when no other task uses it.
  class Held {
   public:
    Held(Held&& other) noexcept;
    Held& operator=(Held&&) = delete;
    ~Held();

   private:
    friend class KeyedLock;
    Held(KeyedLock& owner, std::string key, std::shared_ptr<AsyncLock> entry);

    KeyedLock* owner_;
    std::string key_;
    std::shared_ptr<AsyncLock> entry_;
    std::optional<AsyncLock::Guard> guard_;
  };

  KeyedLock() = default;
  KeyedLock(const KeyedLock&) = delete;
  KeyedLock& operator=(const KeyedLock&) = delete;

  // Waits for the key's turn. A task dropped while it waits gives up its place.
  boost::asio::awaitable<Held> lock(std::string key);

  // Whether the key has an entry (some task holds or waits for it).
  bool in_use(const std::string& key) const;
  // How many tasks hold or wait for the key.
  std::size_t users(const std::string& key) const;

 private:
  void leave(const std::string& key, std::shared_ptr<AsyncLock>& entry);

  mutable std::mutex mutex_;
  // Every copy of an entry is made and dropped under mutex_, so its use count
  // tells exactly how many tasks still use it.
  std::map<std::string, std::shared_ptr<AsyncLock>> locks_;
};

}  // namespace shell
