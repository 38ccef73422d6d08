/*
 * Turns an HTTP reply into a JSON value or an `ApiError`. `answer` drives it: `decode_body` first
 * converts the bytes to UTF-8, by byte order mark, then charset, then UTF-8 as the default. The
 * text is parsed with repeated keys kept, and the status decides whether the value is returned or
 * goes to `error_from`. A body that does not parse is not an error by itself: a 2xx status then
 * gives success with no value, which callers must handle.
 */
#include "api/answer.hpp"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "api/messages.hpp"
#include "json/parse.hpp"

namespace api {
namespace {

constexpr std::string_view kLimitMessage = "You have reached the limit for now. Wait a little and try again.";
constexpr std::string_view kCreditsMessage = "You have no credits left for this kind of video.";

std::string lowercase_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The "charset" parameter of a content type, unquoted.
std::optional<std::string> charset_of(std::string_view content_type) {
  // Starts at the first ";" so the media type itself is skipped, then takes one parameter per
  // round. For `text/html; Charset="utf-8"` the name is compared in lower case, the quotes come
  // off and the result is utf-8.
  std::size_t start = content_type.find(';');
  while (start != std::string_view::npos) {
    const std::size_t end = content_type.find(';', start + 1);
    std::string_view parameter = trim(content_type.substr(start + 1, end == std::string_view::npos ? end : end - start - 1));
    const auto equals = parameter.find('=');
    if (equals != std::string_view::npos && lowercase_ascii(trim(parameter.substr(0, equals))) == "charset") {
      std::string_view value = trim(parameter.substr(equals + 1));
      // The size check keeps a lone quote mark from counting as both the opening and the closing
      // one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return std::string(value);
    }
    start = end;
  }
  return std::nullopt;
}

// Labels that the web's encoding rules read as windows-1252, where ICU would
// read strict Latin-1 or ASCII.
std::string web_encoding_name(std::string label) {
  static constexpr std::array<std::string_view, 17> kWindows1252 = {
      "ansi_x3.4-1968", "ascii",    "cp1252",      "cp819",      "csisolatin1", "ibm819",
      "iso-8859-1",     "iso-ir-100", "iso8859-1", "iso88591",   "iso_8859-1",  "iso_8859-1:1987",
      "l1",             "latin1",   "us-ascii",    "windows-1252", "x-cp1252"};
  // Lower case serves the comparison only; a label not in the table is returned in its own
  // spelling for ICU to look up.
  const std::string lowered = lowercase_ascii(label);
  if (std::ranges::find(kWindows1252, lowered) != kWindows1252.end()) return "windows-1252";
  return label;
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Null when ICU does not know the name, which lets `to_utf8` fall back to UTF-8.
Converter open_converter(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  // Malformed bytes become a replacement character, so one bad byte does not lose the whole text.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
  return U_FAILURE(status) ? nullptr : std::move(converter);
}

std::string to_utf8(std::string_view bytes, const std::string& encoding) {
  Converter converter = open_converter(encoding);
  if (!converter) converter = open_converter("UTF-8");
  if (!converter || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 2)) return {};
  // Two UTF-16 units per input byte plus two spare: 10 bytes get room for 22 units.
  std::u16string units(bytes.size() * 2 + 2, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t unit_count = ucnv_toUChars(converter.get(), units.data(), static_cast<int32_t>(units.size()),
                                           bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return {};
  // A UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair takes four for its two
  // units, so three per unit is enough; the extra one leaves room for the terminator.
  std::string out(static_cast<std::size_t>(unit_count) * 3 + 1, '\0');
  int32_t length = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, units.data(), unit_count, 0xFFFD,
                     nullptr, &status);
  if (U_FAILURE(status)) return {};
  // The buffer had the worst-case size, so it is cut to the bytes really written.
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// The value of the last member named `key`: repeated keys are kept in the
// tree, and a plain look-up sees the last one.
const json::Value* last_member(const json::Object& object, std::string_view key) {
  const json::Value* found = nullptr;
  for (const auto& member : object)
    if (member.key == key) found = &member.value;
  return found;
}

// An empty text counts as absent, so `error_from` uses its default instead of showing a blank
// message.
std::optional<std::string> non_empty_text(const json::Object& object, std::string_view key) {
  const json::Value* value = last_member(object, key);
  if (!value || !value->if_string() || value->if_string()->empty()) return std::nullopt;
  return *value->if_string();
}

}  // namespace

std::string decode_body(std::string_view bytes, std::optional<std::string_view> content_type) {
  // A byte order mark outranks the content type and is removed, since left in place it would stand
  // before the JSON text.
  if (bytes.starts_with("\xEF\xBB\xBF")) return to_utf8(bytes.substr(3), "UTF-8");
  if (bytes.starts_with("\xFF\xFE")) return to_utf8(bytes.substr(2), "UTF-16LE");
  if (bytes.starts_with("\xFE\xFF")) return to_utf8(bytes.substr(2), "UTF-16BE");
  std::optional<std::string> charset = content_type ? charset_of(*content_type) : std::nullopt;
  return to_utf8(bytes, charset ? web_encoding_name(*charset) : "UTF-8");
}

ApiError error_from(std::uint16_t status, const std::optional<json::Value>& body,
                    std::optional<std::uint64_t> retry_seconds) {
  std::optional<std::string> code;
  std::optional<std::string> message;
  std::optional<std::uint64_t> body_retry;
  if (const json::Object* object = body ? body->if_object() : nullptr) {
    code = non_empty_text(*object, "code");
    message = non_empty_text(*object, "error");
    // Only an unsigned number is taken; a text or negative "retryAfter" is ignored and the
    // header's value stays in use.
    if (const json::Value* retry = last_member(*object, "retryAfter"); retry && retry->if_unsigned())
      body_retry = *retry->if_unsigned();
  }
  ApiError error;
  error.status = status;
  // The body wins over the header: 5 in the body and 30 in the header give 5.
  error.retry_after = body_retry ? body_retry : retry_seconds;
  // For 401 and 402 the code and message are fixed here, whatever the body says. Other statuses
  // keep the service's own words where it sent them, and each of the two has its own default.
  if (status == 401) {
    error.code = "signed_out";
    error.message = sign_in_message();
  } else if (status == 402) {
    error.code = "insufficient_credits";
    error.message = kCreditsMessage;
  } else {
    error.code = code.value_or("server_error");
    error.message = message.value_or(std::string(status == 429 ? kLimitMessage : kTryAgainMessage));
  }
  return error;
}

std::expected<std::optional<json::Value>, ApiError> answer(const http::Reply& reply) {
  const http::Head& head = reply.head;
  std::optional<std::uint64_t> retry_seconds;
  if (auto header = head.header("Retry-After")) retry_seconds = retry_after_seconds(*header);
  // A body that did not arrive completely is treated as empty, so part of an answer is never read;
  // the status still decides the outcome.
  const std::string text =
      reply.ending == http::Ending::Complete ? decode_body(reply.body, head.header("Content-Type")) : std::string();
  std::optional<json::Value> value;
  // Repeats must be kept: record readers refuse them, and `last_member` needs them to pick the
  // last.
  if (auto parsed = json::parse(text, {json::KeyOrder::Document, json::DuplicateKeys::Keep})) value = std::move(*parsed);
  if (head.status >= 200 && head.status <= 299) return value;
  return std::unexpected(error_from(head.status, value, retry_seconds));
}

}  // namespace api
