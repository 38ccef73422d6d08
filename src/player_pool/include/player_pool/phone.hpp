#pragma once
// Phone cameras as camera sources. The phone decoder writes each lane's newest
// decoded picture into that lane's store (phone_decode); the pixels stay there
// and the compositor takes them by lane, so a phone frame in the camera pool
// carries no bytes. The stores are the studio's, handed in as `Phones`.
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "phone_decode/h264_decoder.hpp"
#include "phone_decode/phone_shared.hpp"
#include "player/compose/tiles.hpp"
#include "player/setup/matching.hpp"
#include "player_pool/camera_source.hpp"
#include "player_pool/phone_slot.hpp"

namespace player_pool::phone {

inline constexpr std::uint32_t kLanes = phone_decode::kLanes;

// The lane a camera key names; the rule belongs to the camera matching rules,
// which the set-up's camera naming shares.
using player::setup::lane_of;

// What the phone cameras read: the lanes' decoded pictures and the frames
// posted for lane 0, with the owner of the threads that decode into the
// pictures. One object of the studio's state (`app.state_or_make<Phones>()`),
// copied to who reads or writes them; each copy shares the same stores, slot
// and decoders. No decoder thread holds a copy, so none can be the one to let
// the decoders' owner go.
struct Phones {
  std::shared_ptr<phone_decode::PhoneStores> pictures = std::make_shared<phone_decode::PhoneStores>();
  std::shared_ptr<PhoneSlot> posted = std::make_shared<PhoneSlot>();
  std::shared_ptr<phone_decode::Decoders> decoders = std::make_shared<phone_decode::Decoders>();
};

// The four lanes' stored pictures as the Composer takes them: the surface with
// the picture's size, and its sequence number as the identity, which changes
// with every stored picture.
std::shared_ptr<player::compose::PhoneLanes> phone_lanes(std::shared_ptr<phone_decode::PhoneStores> pictures);

// Lane 0 reads frames posted in the last 3 s; otherwise a lane with a
// decoded picture younger than 3 s opens; else the fault NotConnected under
// "Phone not connected".
std::expected<SourcePtr, CameraError> open(const Phones& phones, std::uint32_t lane);

// Appends the connected phone cameras: lanes with a picture at most 9 whole
// seconds old, lane 0 while frames were posted in the last 10 s, and the live
// camera `current` whatever its age.
void list_phone(const Phones& phones, std::vector<player::setup::CameraInfo>& list,
                const std::optional<std::string>& current);

}  // namespace player_pool::phone
