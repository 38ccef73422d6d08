#include "help_session/result.hpp"

#include "base/text.hpp"
#include "json/write.hpp"

namespace help_session {
namespace {

json::Object head(std::string_view sid, std::uint64_t n, bool ok) {
  json::Object message;
  message.set("t", "res");
  message.set("sid", sid);
  message.set("n", n);
  message.set("ok", ok);
  return message;
}

}  // namespace

json::Value res(std::string_view sid, std::uint64_t n, const std::expected<json::Value, std::string>& outcome) {
  if (!outcome) return res_err(sid, n, outcome.error());
  if (json::to_text(*outcome).size() > kMaxResultBytes) return res_err(sid, n, "too_large");
  json::Object message = head(sid, n, true);
  message.set("data", *outcome);
  return message;
}

json::Value res_err(std::string_view sid, std::uint64_t n, std::string_view error) {
  json::Object message = head(sid, n, false);
  message.set("err", base::scalar_prefix(error, kMaxErrorChars));
  return message;
}

json::Value res_needs_approval(std::string_view sid, std::uint64_t n) {
  json::Object message = head(sid, n, false);
  message.set("needs", "approval");
  return message;
}

}  // namespace help_session
