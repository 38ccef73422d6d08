#pragma once
// What reading a keypad's reports promises for any bytes, checked by the
// libFuzzer target and by the test that replays its corpus. An input's first
// byte picks the model (modulo 17), its second the text report (odd: the
// serial number, even: the firmware) and how many bytes the keypad claims to
// have returned; the rest is the report as it came.
#include <cstdint>
#include <span>
#include <string>

#include "streamdeck/kind.hpp"

namespace streamdeck_fuzz {

// Empty when every promise held for `input`, else what broke.
inline std::string check_report(std::span<const std::uint8_t> input) {
  using namespace streamdeck;
  if (input.size() < 2) return {};
  const auto kind = Kind::from_number(static_cast<std::uint8_t>(input[0] % Kind::kCount));
  if (!kind) return "a model number below 17 has no kind";
  const TextReport report = input[1] & 1 ? kSerialReport : kFirmwareReport;
  const std::size_t received = input[1] >> 1;
  const auto buffer = input.subspan(2);

  const std::string text = text_report(report, buffer, received);
  if (text.size() > kTextReportLength) return "a text longer than its report";
  for (const char c : text)
    if (c < 0x20 || c > 0x7E) return "a text with an unprintable byte";

  const auto keys = kind->parse_keys(buffer);
  if (keys && kind->model().keys < 64 && (*keys >> kind->model().keys) != 0) return "a key the model does not have";
  return {};
}

}  // namespace streamdeck_fuzz
