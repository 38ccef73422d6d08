#pragma once
// Managed state: shared objects kept by the application, one per type. The
// first registration of a type stays; later ones are ignored.
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace shell {

class StateRegistry {
 public:
  // False when an object of this type was already registered (it stays).
  template <typename T>
  bool manage(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    return objects_.try_emplace(std::type_index(typeid(T)), std::move(object)).second;
  }

  // Null when no object of this type is registered.
  template <typename T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mutex_);
    const auto found = objects_.find(std::type_index(typeid(T)));
    if (found == objects_.end()) return nullptr;
    return std::static_pointer_cast<T>(found->second);
  }

  // Panics, naming the type, when no object of this type is registered.
  template <typename T>
  std::shared_ptr<T> get() const {
    if (auto object = try_get<T>()) return object;
    missing(typeid(T));
  }

  // Drops every object, in no particular order: what must stop in order is
  // stopped by the exit teardown before this runs.
  void clear();

 private:
  [[noreturn]] static void missing(const std::type_info& type);

  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace shell
