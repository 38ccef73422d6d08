#include "live_captions/soniox.hpp"

#include "json/read.hpp"
#include "json/value.hpp"
#include "json/write.hpp"

namespace live_captions::soniox {

std::string config_json(const Options& options) {
  json::Object start(json::KeyOrder::Document);
  start.append("model", "stt-rt-v6");
  start.append("audio_format", "pcm_s16le");
  start.append("sample_rate", 16000);
  start.append("num_channels", 1);
  start.append("enable_language_identification", true);
  start.append("enable_endpoint_detection", options.endpoint_detection);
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

std::expected<Response, json::Error> parse(std::string_view text) { return json::read<Response>(text); }

}  // namespace live_captions::soniox
