/*
 * Builds the opening configuration message for the speech service and parses its replies. A reply
 * is first read into a Response by the record reader, then parsed again as a plain tree to check
 * what that reader lets through: records written as arrays of the wrong length. Either step can
 * fail, and the caller gets the JSON error.
 */
#include "live_captions/soniox.hpp"

#include <fmt/format.h>

#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "json/write.hpp"

namespace live_captions::soniox {
namespace {

constexpr std::size_t kArrayFormLength = 6;  // both records have six fields

// The record engine fills a short array form with the members' defaults; the
// service's records in array form hold exactly their six values.
std::optional<json::Error> wrong_array_length(const json::Value& record, std::string_view name) {
  const json::Array* values = record.if_array();
  // A record in object form has no fixed length, so it passes here.
  if (values == nullptr || values->size() == kArrayFormLength) return std::nullopt;
  return json::Error{json::invalid_length(values->size(), fmt::format("struct {} with {} elements", name, kArrayFormLength))};
}

std::optional<json::Error> check_array_forms(const json::Value& response) {
  if (auto error = wrong_array_length(response, "Response")) return error;
  const json::Value* tokens = nullptr;
  // front() needs a non-empty array, which the length check above has just ensured. In array form
  // the tokens are the first of the six values; in object form they are found by name.
  if (const json::Array* values = response.if_array()) tokens = &values->front();
  else if (const json::Object* fields = response.if_object()) tokens = fields->find("tokens");
  // Missing tokens, or tokens that are not an array, are no concern of this length check.
  if (tokens == nullptr || tokens->if_array() == nullptr) return std::nullopt;
  for (const json::Value& token : *tokens->if_array())
    if (auto error = wrong_array_length(token, "Token")) return error;
  return std::nullopt;
}

}  // namespace

std::string config_json(const Options& options) {
  json::Object start(json::KeyOrder::Document);
  start.append("model", "stt-rt-v6");
  start.append("audio_format", "pcm_s16le");
  start.append("sample_rate", 16000);
  start.append("num_channels", 1);
  start.append("enable_language_identification", true);
  start.append("enable_endpoint_detection", options.endpoint_detection);
  // The delay is sent only along with endpoint detection. Hints and translation are likewise left
  // out when unset, not sent empty.
  if (options.endpoint_detection) start.append("max_endpoint_delay_ms", 1000);
  if (!options.language_hints.empty()) {
    json::Array hints;
    for (const std::string& hint : options.language_hints) hints.emplace_back(hint);
    start.append("language_hints", std::move(hints));
  }
  if (options.translation_target) {
    json::Object translation(json::KeyOrder::Document);
    translation.append("type", "one_way");
    translation.append("target_language", *options.translation_target);
    start.append("translation", std::move(translation));
  }
  return json::to_text(json::Value(std::move(start)), json::Style::Compact);
}

std::expected<Response, json::Error> parse(std::string_view text) {
  auto response = json::read<Response>(text);
  if (!response) return response;
  // Only a text that read well is parsed again, to look at its array forms.
  const auto tree = json::parse(text);
  if (!tree) return std::unexpected(tree.error());
  if (auto error = check_array_forms(*tree)) return std::unexpected(std::move(*error));
  return response;
}

}  // namespace live_captions::soniox
