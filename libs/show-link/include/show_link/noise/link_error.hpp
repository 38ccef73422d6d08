#pragma once
// Why a show link handshake, seal or open failed. It carries the kind and a
// text, never key material.
#include <string>
#include <system_error>

namespace show_link::noise {

struct LinkError {
  enum class Kind {
    Stream,  // reading or writing a frame: `code` holds the stream's error
    Noise,   // the handshake or cipher: a bad key, a failed authentication, a message too long
    Fixed,   // one of the link's own texts: "message too large", "no remote key"
  };

  Kind kind = Kind::Noise;
  std::string text{};
  std::error_code code{};

  static LinkError stream(std::error_code code) { return {Kind::Stream, code.message(), code}; }
  static LinkError noise(std::string text) { return {Kind::Noise, std::move(text), {}}; }
  static LinkError fixed(std::string text) { return {Kind::Fixed, std::move(text), {}}; }
};

}  // namespace show_link::noise
