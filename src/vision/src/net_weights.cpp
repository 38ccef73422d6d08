#include "net_weights.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "base/log.hpp"

namespace vision::nets {

Weights embedded(std::span<const std::byte> (*file)()) {
  return [file]() -> std::expected<std::span<const std::byte>, std::string> { return file(); };
}

Weights given(std::vector<std::byte> file) {
  auto kept = std::make_shared<const std::vector<std::byte>>(std::move(file));
  return [kept]() -> std::expected<std::span<const std::byte>, std::string> { return std::span(*kept); };
}

void report_not_loaded(std::string_view net, std::string_view reason) {
  base::log_error(fmt::format("room effects: the {} net did not load: {}", net, reason));
}

}  // namespace vision::nets
