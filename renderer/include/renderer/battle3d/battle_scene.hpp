#pragma once
// `BattleScene`: a running battle drawn into the stage's 3-D picture, over
// the world: lit 3-D words for the timer and both scores, the share bar, the
// names strip, the top supporters' cards and the big-gift burst, placed
// where the overlay layout's score, timer, mvps and bigGift elements are.
// Made the first time the stage draws a 3-D battle; used on one thread.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/music_frame.hpp"
#include "gpu/gpu.hpp"
#include "renderer/battle3d/battle_cards.hpp"
#include "renderer/battle3d/battle_gpu.hpp"
#include "renderer/battle3d/battle_layout.hpp"
#include "renderer/battle3d/big_gift_sheet_job.hpp"
#include "renderer/battle3d/picture_cache.hpp"
#include "renderer/battle3d/word_layer.hpp"
#include "renderer/settings_records.hpp"
#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"

namespace renderer::battle3d {

// Slots of the quad pool.
inline constexpr std::size_t kLeftBarSlot = 0;
inline constexpr std::size_t kRightBarSlot = 1;
inline constexpr std::size_t kStripSlot = 2;
inline constexpr std::size_t kLeftCardSlot = 3;
inline constexpr std::size_t kRightCardSlot = 6;
inline constexpr std::size_t kFirstBurstSlot = 9;
inline constexpr std::size_t kQuadCount = 71;
inline constexpr std::size_t kWordLayers = 3;  // timer, left score, right score

// The stage shows its battle in 3-D: battle screens on, style "3d", an
// active battle, a world on stage and a layout to place it by.
bool battle_scene_due(bool battle_screens, BattleStyle style, const stage_overlay::model::BattleState* battle,
                      bool world, bool has_layout);

class BattleScene {
 public:
  struct Options {
    FetchPicture fetch;                                    // default: the battle pictures' fetch
    std::function<std::unique_ptr<WordText>()> word_text;  // default: lit 3-D words
  };
  static std::expected<std::unique_ptr<BattleScene>, std::string> create(const gpu::Gpu& gpu, Options options = {});

  // Draws one frame over `target` (an 8-bit sRGB view of `width` x
  // `height`). `blocking` waits for pictures, words and the big-gift sheet.
  std::expected<void, std::string> render(const gpu::Gpu& gpu, const gpu::TextureView& target, std::uint32_t width,
                                          std::uint32_t height, const stage_overlay::model::OverlayLayout& layout,
                                          const stage_overlay::model::BattleState& battle,
                                          const core::features::MusicFrame& frame, std::uint64_t now_ms,
                                          bool blocking);

  const std::vector<BattleQuad>& quads() const { return quads_; }
  const std::array<WordLayer, kWordLayers>& word_layers() const { return words_; }
  const std::optional<std::string>& big_gift_key() const { return gift_key_; }
  double big_gift_start_ms() const { return gift_start_ms_; }
  const SheetJobs& sheet_jobs() const { return sheets_; }
  PictureCache& pictures() { return *pictures_; }

 private:
  struct Frame;  // what one call of `render` works with
  BattleScene() = default;

  std::expected<void, std::string> put_quad(Frame& f, std::size_t slot, float u, float v, float w, float h, float yaw,
                                            const Vec4& tint, const Vec4& uv);
  // Starts every word whose text changed, so their meshes build side by
  // side; true when the timer's did.
  bool start_words(const Frame& f, const stage_overlay::model::Element* timer,
                   const stage_overlay::model::Element* score);
  void draw_timer(Frame& f, const stage_overlay::model::Element& timer, bool changed);
  void draw_scores(Frame& f, const stage_overlay::model::Element& score);
  std::expected<void, std::string> draw_bar(Frame& f, const Box& score);
  std::expected<void, std::string> draw_strip(Frame& f, const Box& score);
  std::expected<void, std::string> draw_cards(Frame& f, const stage_overlay::model::Element& mvps);
  std::expected<void, std::string> draw_big_gift(Frame& f);
  std::expected<void, std::string> make_words_targets(const gpu::Gpu& gpu, TargetSize size);
  std::expected<void, std::string> encode(Frame& f, const gpu::TextureView& target);

  std::array<WordLayer, kWordLayers> words_;
  std::unique_ptr<PictureCache> pictures_;
  BattlePrograms programs_;
  std::vector<BattleQuad> quads_;

  TargetSize words_size_;
  gpu::TextureView words_view_;  // "stage battle words"
  gpu::TextureView depth_view_;  // "stage battle depth"
  gpu::BindGroup words_group_;

  std::optional<std::string> gift_key_;
  double gift_start_ms_ = 0;
  SheetJobs sheets_;
};

}  // namespace renderer::battle3d
