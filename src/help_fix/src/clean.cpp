#include <cctype>

#include "crashlog/crashlog.hpp"
#include "help_fix/data.hpp"
#include "support_state/scrub.hpp"

namespace help_fix::data {
namespace {

bool lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// "{0.0.<0|1>.00000000}.{8-4-4-4-12}" with lower-case hexadecimal digits.
bool endpoint_form(std::string_view id) {
  constexpr std::string_view kHead = "{0.0.";
  constexpr std::string_view kMiddle = ".00000000}.{";
  constexpr std::size_t kGuidAt = kHead.size() + 1 + kMiddle.size();
  if (id.size() != kGuidAt + 36 + 1 || !id.starts_with(kHead) || (id[5] != '0' && id[5] != '1') ||
      id.substr(6, kMiddle.size()) != kMiddle || id.back() != '}')
    return false;
  for (std::size_t i = 0; i < 36; ++i) {
    const char c = id[kGuidAt + i];
    const bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_place ? c != '-' : !lower_hex(c)) return false;
  }
  return true;
}

}  // namespace

std::string clean(std::string_view text) {
  const std::string scrubbed = support_state::scrub(text);
  return std::string(crashlog::first_chars(scrubbed, kTextChars));
}

json::Value scrub_value(json::Value value) {
  if (const json::String* text = value.if_string()) return json::Value(clean(text->view()));
  if (json::Array* items = value.if_array()) {
    json::Array scrubbed;
    scrubbed.reserve(items->size());
    for (json::Value& item : *items) scrubbed.push_back(scrub_value(std::move(item)));
    return scrubbed;
  }
  if (json::Object* members = value.if_object()) {
    json::Object scrubbed;
    for (json::Member& member : *members) scrubbed.set(clean(member.key.view()), scrub_value(std::move(member.value)));
    return scrubbed;
  }
  return value;
}

std::string endpoint_id(std::string_view id) { return endpoint_form(id) ? std::string(id) : clean(id); }

}  // namespace help_fix::data
