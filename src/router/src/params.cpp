#include "router/params.hpp"

#include <fmt/format.h>

#include "base/text.hpp"

namespace router {
namespace {

// A key as the page sent it, quoted in a refusal: valid UTF-8 whatever the
// bytes were, and cut short past a length so a huge key cannot swell the answer.
std::string quoted_key(std::string_view key) {
  constexpr std::size_t kShownScalars = 64;
  std::string text = base::to_valid_utf8(key);
  if (base::scalar_count(text) <= kShownScalars) return text;
  return std::string(base::scalar_prefix(text, kShownScalars)) + "\u2026";
}

}  // namespace

std::string argument_failure(std::string_view key, std::string_view command, std::string_view detail) {
  return fmt::format("invalid args `{}` for command `{}`: {}", quoted_key(key), command, detail);
}

std::string body_failure(std::string_view command, std::string_view detail) {
  return fmt::format("invalid args for command `{}`: the body does not parse: {}", command, detail);
}

std::string missing_state(std::string_view key, std::string_view command) {
  return fmt::format("state `{}` of command `{}` has not been registered", key, command);
}

namespace detail {

std::expected<const json::Value*, std::string> member(Call& call, std::string_view key) {
  if (call.raw_body())
    return std::unexpected(argument_failure(
        key, call.command(),
        fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", call.command(),
                    key)));
  auto object = call.arguments();
  if (!object) {
    // A body that does not parse is blamed on the argument whose value holds
    // the fault, whichever argument is decoded first.
    const BodyFault& fault = object.error();
    if (fault.member) return std::unexpected(argument_failure(*fault.member, call.command(), fault.detail));
    if (fault.unparsed) return std::unexpected(body_failure(call.command(), fault.detail));
    return std::unexpected(argument_failure(key, call.command(), fault.detail));
  }
  // The body keeps a repeated key (a record argument's reader refuses it);
  // a plain argument takes its last value.
  const json::Value* last = nullptr;
  for (const json::Member& m : **object)
    if (m.key == key) last = &m.value;
  return last;
}

}  // namespace detail
}  // namespace router
