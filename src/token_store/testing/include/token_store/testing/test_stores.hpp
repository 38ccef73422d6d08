#pragma once
// Token stores for tests: one in memory that counts its calls, and one whose
// every call fails as an unreachable keychain does.
#include <mutex>

#include "token_store/token_store.hpp"

namespace token_store::testing {

class MemoryStore : public TokenStore {
 public:
  explicit MemoryStore(std::optional<std::string> token = std::nullopt) : token_(std::move(token)) {}

  std::expected<std::optional<std::string>, api::ApiError> get() const override {
    std::lock_guard lock(mutex_);
    return token_;
  }
  std::expected<void, api::ApiError> set(const std::string& token) override {
    std::lock_guard lock(mutex_);
    token_ = token;
    return {};
  }
  std::expected<void, api::ApiError> clear() override {
    std::lock_guard lock(mutex_);
    token_.reset();
    return {};
  }

  // What the store holds, and holding something else, without being a
  // call of the store.
  std::optional<std::string> stored() const {
    std::lock_guard lock(mutex_);
    return token_;
  }
  void put(std::optional<std::string> token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> token_;
};

class FailingStore : public TokenStore {
 public:
  std::expected<std::optional<std::string>, api::ApiError> get() const override {
    return std::unexpected(keychain_error());
  }
  std::expected<void, api::ApiError> set(const std::string&) override { return std::unexpected(keychain_error()); }
  std::expected<void, api::ApiError> clear() override { return std::unexpected(keychain_error()); }
};

}  // namespace token_store::testing