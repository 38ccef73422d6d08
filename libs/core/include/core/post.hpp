#pragma once
// The look of the finished image: bloom, trails, colour split, vignette,
// grain, exposure, kaleidoscope, flash, the render path and tone map,
// anti-aliasing, motion blur, saturation, contrast and the out-of-focus glitch.
#include <cstdint>

#include "json/record.hpp"

namespace core::scene {

// "cinematic" makes the whole scene take the cinematic render path.
enum class Pipeline : std::uint8_t { Classic, Cinematic };
enum class Tonemap : std::uint8_t { Agx, Aces };

// `Post{}` is the record that reading "{}" gives, and the scene's post
// processing when its "post" key is absent.
struct Post {
  float bloom = 0.6f;
  float trails = 0.0f;  // 0: off
  float chroma = 0.0f;  // 0: off
  float vignette = 0.3f;
  float grain = 0.03f;
  float exposure = 1.0f;
  std::uint32_t kaleido = 0;  // mirrored segments; below 1 is off
  float flash = 0.0f;
  Pipeline pipeline = Pipeline::Classic;
  Tonemap tonemap = Tonemap::Agx;
  bool taa = true;
  float motion_blur = 0.5f;
  float saturation = 1.0f;
  float contrast = 1.0f;
  float dof_glitch = 0.0f;  // 0: off
  float bloom_spread = 0.6f;
  friend bool operator==(const Post&, const Post&) = default;
};

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::Pipeline> =
    json::enumeration<core::scene::Pipeline>("classic", "cinematic");
template <>
inline constexpr auto json::shape<core::scene::Tonemap> =
    json::enumeration<core::scene::Tonemap>("agx", "aces");

template <>
inline constexpr auto json::shape<core::scene::Post> = [] {
  using core::scene::Post;
  return json::record("Post", json::field("bloom", &Post::bloom), json::field("trails", &Post::trails),
                      json::field("chroma", &Post::chroma), json::field("vignette", &Post::vignette),
                      json::field("grain", &Post::grain), json::field("exposure", &Post::exposure),
                      json::field("kaleido", &Post::kaleido), json::field("flash", &Post::flash),
                      json::field("pipeline", &Post::pipeline), json::field("tonemap", &Post::tonemap),
                      json::field("taa", &Post::taa), json::field("motion_blur", &Post::motion_blur),
                      json::field("saturation", &Post::saturation), json::field("contrast", &Post::contrast),
                      json::field("dof_glitch", &Post::dof_glitch),
                      json::field("bloom_spread", &Post::bloom_spread));
}();
