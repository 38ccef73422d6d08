#include "core/gpu_open.hpp"

namespace core {

std::unique_lock<std::mutex> gpu_open() {
  static std::mutex lock;  // made on the first call
  return std::unique_lock(lock);
}

}  // namespace core
