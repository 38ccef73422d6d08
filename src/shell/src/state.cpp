#include "shell/state.hpp"

#include <cxxabi.h>

#include <cstdlib>

#include "base/panic.hpp"

namespace shell {

void StateRegistry::clear() {
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects;
  {
    std::lock_guard lock(mutex_);
    objects.swap(objects_);
  }
  // Destroyed here, outside the lock, so that a destructor may look up state.
}

void StateRegistry::missing(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : type.name();
  std::free(name);
  base::panic("state not managed for the type " + text);
}

}  // namespace shell
