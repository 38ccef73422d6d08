#pragma once
// The JSON form of looks, as stored in setup.json and carried by the look and
// green commands. Every key may be absent (its default is used), keys not
// listed are ignored, a repeated key is refused, numbers must fit their type,
// and a record may also be given as an array of its values in key order.
// Values are kept as given; `Look::sanitized` brings them into range on use.
#include "json/json.hpp"
#include "player/look/look.hpp"

template <>
inline constexpr auto json::shape<player::look::Rect> =
    json::record("Rect", json::field("x", &player::look::Rect::x), json::field("y", &player::look::Rect::y),
                 json::field("w", &player::look::Rect::w), json::field("h", &player::look::Rect::h))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<player::look::Crop> =
    json::record("Crop", json::field("left", &player::look::Crop::left), json::field("top", &player::look::Crop::top),
                 json::field("right", &player::look::Crop::right),
                 json::field("bottom", &player::look::Crop::bottom))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<player::look::Green> =
    json::record("Green", json::field("on", &player::look::Green::on),
                 json::field("color", &player::look::Green::color).null_when_none(),
                 json::field("strength", &player::look::Green::strength),
                 json::field("softness", &player::look::Green::softness),
                 json::field("glow", &player::look::Green::glow),
                 json::field("screen", &player::look::Green::screen).null_when_none(),
                 json::field("stage", &player::look::Green::stage),
                 json::field("cutout", &player::look::Green::cutout))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<player::look::Look> =
    json::record("Look", json::field("rotation", &player::look::Look::rotation),
                 json::field("flip_h", &player::look::Look::flip_h),
                 json::field("flip_v", &player::look::Look::flip_v),
                 json::field("brightness", &player::look::Look::brightness),
                 json::field("contrast", &player::look::Look::contrast),
                 json::field("saturation", &player::look::Look::saturation),
                 json::field("gamma", &player::look::Look::gamma), json::field("rect", &player::look::Look::rect),
                 json::field("crop", &player::look::Look::crop), json::field("green", &player::look::Look::green))
        .ignore_unknown();
