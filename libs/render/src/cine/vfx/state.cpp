/*
 * Turns the effect and orbit elements of a scene into the lists, atlases and buffers that the
 * effect step and passes work from. A build gathers its results in local tables and moves them
 * into the state only once all elements have succeeded, so a failed build leaves the previous
 * scene's effects in place. Atlases whose key still matches are taken over from the previous books
 * instead of being built again, and both kinds count towards one memory cap. Named effects keep
 * their run state across builds, and a changed cue puts the name on the recued list.
 */
#include "render/detail/cine/vfx/state.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <utility>
#include <variant>

#include "core/splitmix.hpp"
#include "render/detail/cine/vfx/atlas.hpp"
#include "render/detail/creation.hpp"
#include "render/detail/models/upload.hpp"

namespace render::cine::vfx {

namespace {

constexpr std::uint64_t kMebibyte = 1ull << 20;

// Also the guard for book_key, which dereferences the source path without a test: only effects
// that pass here may go there.
bool needs_book(const core::vfx::Vfx& vfx) {
  return vfx.src && (vfx.kind == core::vfx::VfxKind::Flipbook || vfx.kind == core::vfx::VfxKind::Plasma);
}

// An optional path the scene names, confined to its folder.
std::expected<std::optional<std::filesystem::path>, std::string> optional_file(
    const std::filesystem::path& dir, const std::optional<std::string>& relative) {
  // Two layers of result: an element that names no file succeeds with an empty optional, while a
  // path that scene_file refuses is an error.
  if (!relative) return std::nullopt;
  auto path = scene_file(dir, *relative);
  if (!path) return std::unexpected(fmt::format("vfx {}: {}", (dir / *relative).string(), path.error()));
  return std::optional(std::move(*path));
}

std::expected<BookKey, std::string> book_key(const core::vfx::Vfx& vfx, const std::filesystem::path& dir) {
  BookKey key{.cols = vfx.cols, .rows = vfx.rows, .frames = vfx.frames};
  auto src = optional_file(dir, vfx.src);
  if (!src) return std::unexpected(src.error());
  key.src = std::move(**src);
  auto density = optional_file(dir, vfx.density);
  if (!density) return std::unexpected(density.error());
  key.density = std::move(*density);
  auto motion = optional_file(dir, vfx.motion);
  if (!motion) return std::unexpected(motion.error());
  key.motion = std::move(*motion);
  auto facts = file_facts(key.src);
  if (!facts) return std::unexpected(fmt::format("vfx {}: {}", key.src.string(), facts.error()));
  // The source's modification time is part of the key, so an edited file under the same name no
  // longer matches its old book and the atlas is built again.
  key.modified = facts->modified;
  return key;
}

// The GPU bytes of an atlas with its full mip chain.
std::uint64_t mip_chain_bytes(std::uint32_t width, std::uint32_t height) {
  std::uint64_t bytes = 0;
  // The bit width of the longer side is the number of levels down to 1 x 1: 256 x 64 gives 9. The
  // 1u keeps a zero size at one level.
  const std::uint32_t levels = std::bit_width(std::max({width, height, 1u}));
  for (std::uint32_t level = 0; level < levels; ++level) {
    // Four bytes a pixel, with each side held at 1 once it runs out, and widened to 64 bits before
    // multiplying. A 4 x 2 atlas takes 32 + 8 + 4 = 44 bytes.
    bytes += std::uint64_t{std::max(width >> level, 1u)} * std::max(height >> level, 1u) * 4;
  }
  return bytes;
}

// Lives for one build and holds references only. `candidates` is the state's current book list, so
// that list must stay untouched until the last element is done.
struct SceneBuild {
  const gpu::Device& device;
  const gpu::Queue& queue;
  const std::filesystem::path& dir;
  std::uint32_t limit;
  const std::vector<Book>& candidates;
  std::vector<bool> taken;
  std::uint64_t total = 0;  // bytes of the scene's atlases so far

  std::expected<void, std::string> count(std::uint64_t bytes, std::size_t element) {
    total += bytes;
    // The total runs over all elements so far, and a total equal to the cap still passes. The
    // error names the element that went over, not the largest one.
    if (total <= kSceneAtlasCap) return {};
    return std::unexpected(fmt::format("elements[{}]: vfx atlases together need {} MiB, over the scene cap of {} MiB",
                                       element, total / kMebibyte, kSceneAtlasCap / kMebibyte));
  }

  std::expected<Book, std::string> book(const core::vfx::Vfx& vfx, std::size_t element) {
    auto key = book_key(vfx, dir);
    if (!key) return std::unexpected(key.error());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      // Each old book is handed out once. Two elements with the same key therefore don't share it:
      // the second takes another matching candidate or builds its own.
      if (taken[i] || candidates[i].key != *key) continue;
      taken[i] = true;
      // A reused atlas counts as well, because the cap is on what the scene holds, not on what
      // this build adds.
      if (auto counted = count(candidates[i].bytes, element); !counted) return std::unexpected(counted.error());
      return candidates[i];
    }
    auto pixels = build_atlas({key->src, key->density, key->motion, vfx.cols, vfx.rows, vfx.frames}, limit);
    if (!pixels) return std::unexpected(pixels.error());
    Book made{.key = std::move(*key),
              .bytes = mip_chain_bytes(pixels->width, pixels->height),
              .cols = pixels->cols,
              .rows = pixels->rows,
              .frame_count = pixels->frame_count,
              .motion = pixels->motion};
    // Counted before the texture is made, so a scene over its cap takes no
    // GPU memory for the atlas that breaks it.
    if (auto counted = count(made.bytes, element); !counted) return std::unexpected(counted.error());
    // The cell size comes from the grid build_atlas returned, not from the element's own numbers:
    // 1024 x 512 pixels in 8 x 4 cells gives cells of 128 x 128.
    made.emission = vfx_frames(made.cols, pixels->width / made.cols, pixels->height / made.rows, pixels->rgba,
                               pixels->width, made.motion, made.frame_count);
    auto atlas = models::create_image_texture(device, queue, pixels->width, pixels->height, pixels->rgba, true);
    if (!atlas) return std::unexpected(fmt::format("vfx {}: {}", made.key.src.string(), atlas.error()));
    made.atlas = std::move(*atlas);
    return made;
  }
};

// Notes a cue seen for `name`: a changed cue is stored and the name recued.
void note_cue(std::unordered_map<std::string, std::uint32_t>& cues, std::vector<std::string>& recued,
              const std::string& name, std::uint32_t cue) {
  if (name.empty()) return;
  const auto [at, inserted] = cues.try_emplace(name, cue);
  // A name seen for the first time is stored but not recued, and try_emplace leaves a known value
  // alone so it can be compared. Cues 3, 3, 4 over three builds recue the name once, at the third.
  if (inserted || at->second == cue) return;
  at->second = cue;
  recued.push_back(name);
}

// Matches by name, so a named effect goes on where it was even if its place in the scene changed.
// Unnamed items start fresh, and with duplicate names the first previous one is used.
void carry_run_states(std::vector<Item>& items, const std::vector<Item>& previous) {
  for (Item& item : items) {
    if (item.record.name.empty()) continue;
    const auto before = std::ranges::find_if(previous, [&](const Item& p) { return p.record.name == item.record.name; });
    if (before != previous.end()) item.run = before->run;
  }
}

}  // namespace

std::expected<VfxState, std::string> VfxState::create(const gpu::Device& device, const gpu::Queue& queue) {
  return detail::guarded([&] {
    using enum gpu::BufferUsageBit;
    VfxState state;
    // One pixel with all channels at zero, bound as the atlas for draws that have no book.
    const std::array<std::uint8_t, 4> clear{};
    state.dummy_atlas = detail::made(models::create_image_texture(device, queue, 1, 1, clear, true));
    state.frame = detail::made(device.create_buffer({"vfx frame", kFrameBytes, Uniform | CopyDst}), "vfx frame");
    state.instance_buffer =
        detail::made(GrowBuffer::create(device, "vfx instances", kInstanceBytes * kInstanceRoom, Storage));
    return state;
  });
}

std::uint64_t orbit_seed(const core::vfx::Orbit& orbit, std::uint64_t scene_seed, std::size_t element) {
  // A seed given in the scene wins, even 0, since the test is for presence. Otherwise the scene
  // seed is hashed with the element's index, so a scene repeats its orbits from run to run, but
  // moving an orbit in the list changes its seed.
  return orbit.seed ? *orbit.seed : core::keyed_hash(scene_seed, element);
}

std::expected<void, std::string> build_scene_effects(std::optional<VfxState>& state, const gpu::Device& device,
                                                     const gpu::Queue& queue, const core::scene::Scene& scene,
                                                     const std::filesystem::path& dir, std::uint32_t limit) {
  // The state is made by the first scene that has an effect or orbit. Once there it stays: a later
  // scene without any passes through the loop and leaves the lists empty.
  if (!state) {
    const bool wanted = std::ranges::any_of(scene.elements, [](const core::scene::Element& element) {
      return std::holds_alternative<core::vfx::Vfx>(element) || std::holds_alternative<core::vfx::Orbit>(element);
    });
    if (!wanted) return {};
    auto made = VfxState::create(device, queue);
    if (!made) return std::unexpected(made.error());
    state = std::move(*made);
  }
  SceneBuild build{device, queue, dir, limit, state->books, std::vector<bool>(state->books.size()), 0};
  std::vector<Book> books;
  std::vector<Item> items;
  std::vector<OrbitRun> orbit_runs;
  // A copy, so that a build that fails halfway doesn't swallow cue changes. Names absent from this
  // scene stay in the map, and an effect that comes back later is compared with its last cue.
  auto cues = state->cue_by_name;
  std::vector<std::string> recued;
  for (std::size_t index = 0; index < scene.elements.size(); ++index) {
    const core::scene::Element& element = scene.elements[index];
    if (const auto* orbit = std::get_if<core::vfx::Orbit>(&element)) {
      orbit_runs.push_back({*orbit, index, orbit_seed(*orbit, scene.seed, index)});
      continue;
    }
    const auto* vfx = std::get_if<core::vfx::Vfx>(&element);
    if (vfx == nullptr) continue;
    Item item{.record = *vfx, .element = index};
    if (needs_book(*vfx)) {
      auto book = build.book(*vfx, index);
      if (!book) return std::unexpected(book.error());
      item.has_book = true;
      // Taken before the push, so it is the index the book is about to get. Item indices refer to
      // the new list, which is why items and books are replaced together.
      item.book = static_cast<std::uint32_t>(books.size());
      books.push_back(std::move(*book));
    }
    note_cue(cues, recued, vfx->name, vfx->cue);
    items.push_back(std::move(item));
  }
  // Must come before the move below, which overwrites the previous items it reads from.
  carry_run_states(items, state->items);
  state->items = std::move(items);
  state->orbit_runs = std::move(orbit_runs);
  state->books = std::move(books);
  state->cue_by_name = std::move(cues);
  // Appended, so names from an earlier build that are still waiting in the list aren't lost.
  state->recued.insert(state->recued.end(), recued.begin(), recued.end());
  return {};
}

}  // namespace render::cine::vfx
