#pragma once
// The messages of the streaming speech service: the start message that opens
// a recognition stream, and the reader of its result messages.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.hpp"
#include "json/record.hpp"

namespace live_captions::soniox {

struct Options {
  std::vector<std::string> language_hints;
  std::optional<std::string> translation_target;
  bool endpoint_detection = true;
};

// One recognised piece of text. Times are milliseconds of the session's audio.
struct Token {
  std::string text;
  std::optional<std::uint64_t> start_ms;
  std::optional<std::uint64_t> end_ms;
  bool is_final = false;
  std::optional<std::string> language;
  std::optional<std::string> translation_status;  // "translation" marks translated text
};

struct Response {
  std::vector<Token> tokens;
  std::optional<std::uint64_t> final_audio_proc_ms;
  std::optional<std::uint64_t> total_audio_proc_ms;
  bool finished = false;
  std::optional<std::uint16_t> error_code;
  std::optional<std::string> error_message;
};

// Token texts with a meaning of their own: the service's endpoint marker and
// its finalisation marker.
inline constexpr std::string_view kEndMarker = "<end>";
inline constexpr std::string_view kFinMarker = "<fin>";

// The start message, compact JSON with its keys in a fixed order.
std::string config_json(const Options& options);

// Reads one received text message. Unknown keys are skipped; a repeated key,
// a wrong type or anything but white space after the value is an error.
std::expected<Response, json::Error> parse(std::string_view text);

}  // namespace live_captions::soniox

template <>
inline constexpr auto json::shape<live_captions::soniox::Token> =
    json::record("Token", json::field("text", &live_captions::soniox::Token::text),
                 json::field("start_ms", &live_captions::soniox::Token::start_ms),
                 json::field("end_ms", &live_captions::soniox::Token::end_ms),
                 json::field("is_final", &live_captions::soniox::Token::is_final),
                 json::field("language", &live_captions::soniox::Token::language),
                 json::field("translation_status", &live_captions::soniox::Token::translation_status))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<live_captions::soniox::Response> =
    json::record("Response", json::field("tokens", &live_captions::soniox::Response::tokens),
                 json::field("final_audio_proc_ms", &live_captions::soniox::Response::final_audio_proc_ms),
                 json::field("total_audio_proc_ms", &live_captions::soniox::Response::total_audio_proc_ms),
                 json::field("finished", &live_captions::soniox::Response::finished),
                 json::field("error_code", &live_captions::soniox::Response::error_code),
                 json::field("error_message", &live_captions::soniox::Response::error_message))
        .ignore_unknown();
