// The gear record's defaults, the default gear settings, and the value-tree
// reader and writer.
#include "core/gear.hpp"

#include <utility>

#include "base/panic.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"

namespace core::gear {

std::string automatic() { return "auto"; }

std::vector<std::uint32_t> gear_bars() { return {4, 8, 16, 32}; }

Gear default_gear() {
  // "manifest" has no default of its own, so the text names it.
  auto gear = json::read<Gear>(R"({"manifest": ""})");
  if (!gear) base::panic("gear defaults: " + gear.error().message);
  return *std::move(gear);
}

std::expected<std::unique_ptr<Gear>, json::Error> gear_from_value(const json::Value &value) {
  auto gear = json::read<Gear>(value);
  if (!gear) return std::unexpected(std::move(gear.error()));
  return std::make_unique<Gear>(*std::move(gear));
}

json::Value write_gear(const Gear &gear) { return json::to_value(gear); }

}  // namespace core::gear
