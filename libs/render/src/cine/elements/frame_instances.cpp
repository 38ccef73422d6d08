// The per-frame element instances: the item loop, the model part rows and
// the collapse of a look's parts onto the floor.
#include "render/detail/cine/elements/frame_instances.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "base/numeric.hpp"
#include "core/splitmix.hpp"
#include "render/detail/cine/elements/face_rows.hpp"
#include "render/detail/cine/elements/gear_rows.hpp"
#include "render/detail/cine/elements/instances.hpp"
#include "render/detail/cine/materials/part_look.hpp"
#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/prep/motion.hpp"
#include "render/detail/frame/react.hpp"

namespace render::cine::elements {
namespace {

namespace math = frame::math;
using core::features::MusicFrame;
using math::Mat4;
using math::Quat;
using math::Vec3;
using prep::CineScene;
using prep::ModelItem;

// The item's copies this frame.
void instance_matrices(const CineScene& scene, const ModelItem& item, const MusicFrame& music,
                       const frame::SignalValues& signals, const std::optional<RunwayFrame>& runway,
                       std::vector<Mat4>& out) {
  // A field pushes one matrix per sample, so an empty field leaves the list empty and its parts
  // then get no rows at all.
  if (const auto* field = std::get_if<prep::FieldSource>(&item.source)) {
    field_instances(*field, frame::ReactSums(field->field.react, signals), music.time_s, out);
    return;
  }
  if (item.runway_piece()) {
    // The runway path needs the piece to be on, a runway frame this frame and an index inside the
    // runway's piece list. If one of these fails, the item's model takes its own element motion
    // instead, and an item without a model falls through to the identity at the end.
    if (item.on && runway && item.source_index < scene.runway->pieces.size()) {
      runway_piece_instances(runway_piece_of(scene.runway->pieces[item.source_index]), item.source_index, *runway,
                             out);
      return;
    }
    if (const core::scene::Model* model = item.model()) {
      out.push_back(prep::element_motion_at(*model, music));
      return;
    }
  }
  // A face model moves with its row; a plain model's row is the identity,
  // so its placement and motion are its instance.
  if (const core::scene::Model* model = item.model(); model && !item.face()) {
    out.push_back(prep::element_motion_at(*model, music));
    return;
  }
  out.push_back(math::kIdentity);
}

// Slot share S and collapse progress P of the item's face slot.
prep::FaceSlot slot_of(const CineScene& scene, std::size_t item) {
  // A default slot is handed back in slot mode 2, for an item past the end of the bindings, for an
  // unbound one and for a slot number out of range, so the array read below stays in bounds.
  if (scene.slot_mode == 2 || item >= scene.face_slot_bindings.size()) return {};
  const prep::FaceSlotBinding& binding = scene.face_slot_bindings[item];
  if (!binding.bound || binding.slot >= prep::kFaceSlots) return {};
  return scene.face_slots[binding.slot];
}

// The draws of a part's collapse, keyed from its seed.
struct CollapseDraws {
  // Index k holds draw k, so u[0] stays zero and the indices in collapsed() match the draw
  // numbers.
  std::array<float, 7> u{};  // 1 to 6 used
};
// The draws depend only on the seed, so a part falls along the same path in every frame without
// any stored state. Parts that share an island seed get equal draws. Without one, the node index
// and the part index are hashed in turn to set the parts apart.
CollapseDraws collapse_draws(const gear::PartMeta& meta, std::size_t part) {
  const std::uint64_t seed =
      meta.island_seed ? *meta.island_seed
                       : core::splitmix64(core::splitmix64(std::rotl(std::uint64_t{meta.node_index}, 32) ^ 0xd15c) ^
                                          std::rotl(std::uint64_t{part}, 32));
  CollapseDraws d;
  for (std::uint64_t k = 1; k <= 6; ++k) d.u[k] = gear::unit_gear_draw(seed, k);
  return d;
}

using math::translation;

// `m` moved by the part's fall at collapse progress `progress` onto the floor at `floor`.
Mat4 collapsed(const Mat4& m, const gear::PartMeta& meta, const CollapseDraws& draws, float progress, float floor) {
  const auto& u = draws.u;
  // Each part waits for up to 0.3 of the progress and then runs over what is left, so all parts
  // land together at progress 1. With u[1] = 0.5 the wait is 0.15, and progress 0.575 gives p =
  // 0.425 / 0.85 = 0.5.
  const float o = 0.3f * u[1];
  const float p = std::clamp((progress - o) / (1.0f - o), 0.0f, 1.0f);
  // A part still waiting keeps its matrix bit for bit.
  if (p == 0.0f) return m;
  // The length of the first column stands for the instance's scale, which ties reach and hop to
  // the size of the model. The lower bound keeps it above zero for a collapsed matrix.
  const float sigma = std::max(math::length({m.c[0][0], m.c[0][1], m.c[0][2]}), 1e-6f);
  const Vec3 c = math::transform_point(m, math::vec3(meta.anchor_center));
  const Vec3 d = c - Vec3{m.c[3][0], m.c[3][1], m.c[3][2]};
  // A part right above or below the model's origin has no outward direction: the division gives
  // infinity, isnormal rejects it, and draw 3 picks the angle instead.
  const float inverse = 1.0f / std::sqrt(d.x * d.x + d.z * d.z);
  const float toward = std::isnormal(inverse) && inverse > 0.0f ? std::atan2(d.z, d.x)
                                                                 : 2.0f * std::numbers::pi_v<float> * u[3];
  // The heading points outward from the model's origin, turned by up to 0.6 radians to either
  // side.
  const float heading = (u[2] - 0.5f) * 1.2f + toward;
  // The part tips until its facing points straight up or straight down, whichever is nearer, so
  // that it comes to rest flat. A zero facing gives no tip.
  const Vec3 n = math::normalize_or(math::transform_vector(m, math::vec3(meta.anchor_facing)), {});
  const Quat tip = n == Vec3{} ? Quat{} : math::from_to(n, {0.0f, n.y >= 0.0f ? 1.0f : -1.0f, 0.0f});
  const float pe = 1.0f - (1.0f - p) * (1.0f - p);
  Quat whole = math::axis_angle({0.0f, 1.0f, 0.0f}, (u[6] - 0.5f) * std::numbers::pi_v<float> * pe) * tip;
  // A quaternion and its negative are the same rotation. Keeping w at or above zero makes the
  // slerp from the identity take the short way round.
  if (whole.w < 0.0f) whole = {-whole.x, -whole.y, -whole.z, -whole.w};
  const Quat turn = math::slerp(Quat{}, whole, pe);
  const float reach = (0.35f + 0.75f * u[4]) * sigma;
  const float hop = u[5] * 0.35f * sigma;
  // The height starts at c.y for p = 0 and ends 0.01 sigma above the floor for p = 1, as the hop
  // cancels out there. With c.y = 1, floor = 0, sigma = 1 and hop = 0.2, p = 0.5 gives 1 + 0.1 -
  // 1.19 * 0.25 = 0.8025.
  const Vec3 centre{c.x + reach * pe * std::cos(heading),
                    c.y + hop * p - (c.y - (floor + 0.01f * sigma) + hop) * p * p,
                    c.z + reach * pe * std::sin(heading)};
  // The part's centre is moved to the origin first, so the turn is about the part itself and not
  // about the model.
  return math::placement(centre, turn, 1.0f) * translation(-c) * m;
}

// The emissive colour travels in the fourth component of the three basis columns, where an affine
// matrix holds only zeros; the translation column keeps its own.
world::GInst row_of(const Mat4& m, Vec3 emissive, const Vec4& col, const Vec4& prm) {
  const auto& c = m.c;
  return {{c[0][0], c[0][1], c[0][2], emissive.x}, {c[1][0], c[1][1], c[1][2], emissive.y},
          {c[2][0], c[2][1], c[2][2], emissive.z}, {c[3][0], c[3][1], c[3][2], c[3][3]}, col, prm};
}

// Visibility of a part by its cross-fade side at share `share`.
float visibility(gear::Mix side, float share) {
  const float s = std::clamp(share, 0.0f, 1.0f);
  if (side == gear::Mix::A) return 1.0f - s;
  if (side == gear::Mix::B) return s;
  return 1.0f;
}

// Writes parts times copies rows, part by part with the copies of one part side by side. Each
// branch must keep that count, since the caller records only the first row and the number of
// copies.
void model_part_rows(const CineScene& scene, std::size_t index, std::span<const Mat4> instances,
                     const MusicFrame& music, std::vector<world::GInst>& out) {
  const ModelItem& item = scene.model_items[index];
  const auto r = static_cast<float>(prep::model_row_index(scene, index));
  if (!item.gear) {
    for (const models::Part& part : item.parts) {
      const auto& c = part.material.base_color;
      const Vec4 col{c[0], c[1], c[2], c[3]}, prm{r, part.material.metallic, part.material.roughness, 0.0f};
      for (const Mat4& m : instances) out.push_back(row_of(m, {}, col, prm));
    }
    return;
  }
  const core::gear::Gear& look = item.gear->gear;
  const prep::FaceSlot slot = slot_of(scene, index);
  const float floor = scene.floor_height.value_or(0.0f);
  const materials::PaletteRows rows = palette_rows_at_bar(look, music, scene.palette);
  for (std::size_t p = 0; p < item.parts.size(); ++p) {
    const gear::PartMeta& meta = item.gear->pieces->parts[p];
    const materials::PartLookRow part = materials::part_look(look, materials::part_record(item.parts[p].material), &meta, r, 0.125f);
    const Vec3 emissive = materials::part_emissive(look, meta, rows, scene.palette, music);
    const float v = visibility(gear::resolve_part_settings(meta, look).mix, slot.fade);
    const float alpha = part.col[3];
    Vec4 col = part.col;
    // A negative alpha cannot be scaled as an opacity, so the visibility replaces it; others are
    // capped at 1 and multiplied. At v = 0.5 an alpha of 0.8 becomes 0.4 and one of -1 becomes
    // 0.5.
    if (v < 1.0f) col[3] = alpha < 0.0f ? v : std::min(alpha, 1.0f) * v;
    // A part that is faded out still writes a row for every copy, at the origin and with its
    // unfaded alpha, so that the rows of later parts stay where the item list expects them.
    if (v <= 0.001f) {
      col[3] = alpha;
      for (std::size_t k = 0; k < instances.size(); ++k) {
        world::GInst hidden = row_of(Mat4{}, emissive, col, part.prm);
        hidden.m3 = {0.0f, 0.0f, 0.0f, 1.0f};
        out.push_back(hidden);
      }
      continue;
    }
    const CollapseDraws draws = collapse_draws(meta, p);
    for (const Mat4& m : instances)
      out.push_back(row_of(slot.collapse > 0.0f ? collapsed(m, meta, draws, slot.collapse, floor) : m, emissive, col,
                           part.prm));
  }
}

// Rows appended since `mark` faded by the accessory fade `fade`.
void fade_rows(std::vector<world::GInst>& out, std::size_t mark, float fade) {
  // The negated comparison also sends a NaN fade down this path, which leaves the rows as they
  // are.
  if (!(fade < 1.0f) || mark == out.size()) return;
  const float a = std::clamp(fade, 0.0f, 1.0f);
  for (std::size_t k = mark; k < out.size(); ++k) {
    world::GInst& row = out[k];
    if (a <= 0.001f) {
      row.m0 = row.m1 = row.m2 = row.m3 = {};
      continue;
    }
    // The basis shrinks toward each row's own translation and the emissive in the fourth
    // components dims by the same factor; m3 stays untouched.
    for (Vec4* column : {&row.m0, &row.m1, &row.m2})
      for (float& value : *column) value *= a;
  }
}

// Where the rows `gear_rig_rows` appended from `first` lie: one per mesh part of every piece.
void gear_piece_rows(const gear::GearRig& rig, std::uint32_t first, std::vector<PieceRows>& pieces) {
  // The loops must run in the order of gear_rig_rows, which pushes a row for every part look even
  // when the part is not shown.
  for (const gear::LoadedGearPiece& piece : rig.pieces)
    for (std::size_t j = 0; j < piece.part_looks.size(); ++j) pieces.push_back({piece.slot, j, first++, 1});
}

// Where the rows of an element rig appended from `first` lie: one per
// sub-mesh of every part, on a face a chain's sub-meshes one per copy (a
// flyer flies its chain parts whole). A part's mesh is the one its anchor
// names. Gives the row after them.
std::uint32_t rig_piece_rows(const ElementsRig& rig, bool on_face, std::uint32_t first, std::vector<PieceRows>& pieces) {
  for (std::size_t p = 0; p < rig.parts.size(); ++p) {
    const RigPart& part = rig.parts[p];
    const auto count = static_cast<std::uint32_t>(on_face && part.kind == Kind::Chain ? chain_copies(rig, p) : 1);
    for (std::size_t c = 0; c < part.sub_meshes.size(); ++c) {
      pieces.push_back({part.anchor, c, first, count});
      first += count;
    }
  }
  return first;
}

// The rows from `mark` on, when they are all that `listed` says: a rig
// that wrote nothing (no owner, no parts) lists nothing.
void keep_listed(std::vector<PieceRows>& pieces, std::size_t listed, std::size_t rows, std::size_t mark) {
  std::uint64_t total = 0;
  for (std::size_t k = listed; k < pieces.size(); ++k) total += pieces[k].count;
  // Any mismatch between the rows listed and the rows written drops this rig's whole listing, so
  // no entry can point at another rig's rows.
  if (total != rows - mark) pieces.resize(listed);
}

}  // namespace

// Refills the lists from empty. Each model item writes its part rows, then its gear rows, then its
// element rig rows; the flyers come after all items. `items` covers the part rows alone, and the
// rest are found through `pieces`, which may be null.
void frame_element_instances(CineScene& scene, const MusicFrame& music, std::span<const ElemU> elems, Vec3 eye,
                             std::vector<world::GInst>& out, std::vector<ItemRows>& items,
                             std::vector<PieceRows>* pieces) {
  out.clear();
  items.clear();
  if (pieces) pieces->clear();
  // Call this after the append, with the row count taken before it: the check compares the listing
  // with what `out` has gained since `mark`.
  const auto list = [&](std::size_t mark, auto&& lister) {
    if (!pieces) return;
    const std::size_t before = pieces->size();
    lister(base::saturate_cast<std::uint32_t>(mark), *pieces);
    keep_listed(*pieces, before, out.size(), mark);
  };
  const frame::SignalValues signals = frame::signal_values(music);
  std::optional<RunwayFrame> runway;
  if (scene.runway) {
    const prep::RunwayDrive drive = prep::runway_drive_values(*scene.runway, scene.scene_seed, music, scene.forced,
                                                              scene.runway_drive_input);
    runway.emplace(RunwayFrame{*scene.runway, scene.scene_seed,
                               prep::rig_camera_pose(scene, music.time_s, music.beat, 0.0f).eye.z, music.beat,
                               piece_drive_of(drive)});
  }
  // Kept from call to call on the render thread, so that a large field
  // does not grow a fresh list every frame.
  thread_local std::vector<Mat4> matrices;
  for (std::size_t i = 0; i < scene.model_items.size(); ++i) {
    const ModelItem& item = scene.model_items[i];
    matrices.clear();
    instance_matrices(scene, item, music, signals, runway, matrices);
    // Noted before the rows are written, with the copies and not the rows as the count. An item
    // with 3 parts and 2 copies that starts at row 10 is listed as {10, 2} and fills rows 10 to
    // 15.
    items.push_back({base::saturate_cast<std::uint32_t>(out.size()), base::saturate_cast<std::uint32_t>(matrices.size())});
    model_part_rows(scene, i, matrices, music, out);
    // Taken after the part rows, so the accessory fade below reaches the gear and element rig rows
    // but never the model itself.
    const std::size_t mark = out.size();
    const auto r = static_cast<float>(prep::model_row_index(scene, i));
    // For a runway piece source_index counts runway pieces, not elements, so comparing it with a
    // rig's element could match an unrelated face.
    if (!item.runway_piece())
      for (const gear::GearRig& rig : scene.gear_rigs) {
        if (rig.element != item.source_index) continue;
        const std::size_t from = out.size();
        gear_rig_rows(rig, music, scene.palette, out, r);
        list(from, [&](std::uint32_t first, std::vector<PieceRows>& listed) { gear_piece_rows(rig, first, listed); });
      }
    if (!std::holds_alternative<prep::FieldSource>(item.source)) {
      // An element rig is owned by the position of its item in model_items, unlike a gear rig,
      // which is matched by element index.
      const auto rig = std::ranges::find(scene.element_rigs, std::optional<std::size_t>(i), &elements::ElementsRig::owner);
      if (rig != scene.element_rigs.end()) {
        const std::size_t from = out.size();
        append_face_element_rows(*rig, scene, music, elems, eye, out);
        list(from, [&](std::uint32_t first, std::vector<PieceRows>& listed) { rig_piece_rows(*rig, true, first, listed); });
      }
    }
    fade_rows(out, mark, scene.accessory_fade);
  }
  if (scene.flyers_rigs.empty()) return;
  const std::size_t from = out.size();
  append_flyer_rows(scene, music, elems, eye, out);
  list(from, [&](std::uint32_t first, std::vector<PieceRows>& listed) {
    // The first row is carried from rig to rig, so the rigs must be walked in the order in which
    // their rows were appended.
    for (const flyers::FlyersRig& rig : scene.flyers_rigs) first = rig_piece_rows(rig.rig, false, first, listed);
  });
}

}  // namespace render::cine::elements
