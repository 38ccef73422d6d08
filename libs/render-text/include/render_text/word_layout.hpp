#pragma once
// The worker thread's side: fonts picked and loaded, glyph meshes built and
// cached, and a text record laid out as one centred, kerned word mesh.
#include <filesystem>
#include <memory>
#include <optional>

#include "core/text.hpp"
#include "render_text/budget_cache.hpp"
#include "render_text/font_index.hpp"
#include "render_text/glyph_mesh.hpp"
#include "render_text/word_mesh.hpp"

typedef struct FT_LibraryRec_* FT_Library;

namespace render_text::mesh {

struct FontKey {
  std::optional<std::filesystem::path> source;  // none for the compiled-in face
  std::uint32_t face = 0;
  bool operator==(const FontKey&) const = default;
};
struct FontKeyHash {
  std::size_t operator()(const FontKey& key) const;
};

struct GlyphKey {
  FontKey font;
  std::uint16_t glyph = 0;
  std::uint32_t wght_bits = 0;  // the bits of the weight coordinate, 0 without one
  std::uint16_t depth_milli = 0;
  std::uint16_t bevel_milli = 0;
  bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& key) const;
};

inline constexpr std::uint64_t kFontDataBudget = 96ull << 20;
inline constexpr std::uint64_t kGlyphMeshBudget = 48ull << 20;

// Owned by the worker thread alone.
class WordBuilder {
 public:
  explicit WordBuilder(const font::FontIndex& index);
  ~WordBuilder();
  WordBuilder(const WordBuilder&) = delete;
  WordBuilder& operator=(const WordBuilder&) = delete;

  // Always a mesh; throws only on the internal errors "Inter is compiled in"
  // and "Inter parses".
  WordMesh build(const core::text::Text& record);

 private:
  struct Face;
  font::FontBytes font_data(const font::FaceInfo& face);
  std::shared_ptr<const GlyphMesh> glyph_mesh(const font::FontChoice& choice, const font::FontBytes& data,
                                              std::uint16_t glyph, const WordKey& key);

  const font::FontIndex& index_;
  FT_Library library_ = nullptr;
  BudgetCache<FontKey, std::vector<unsigned char>, FontKeyHash> fonts_{kFontDataBudget};
  BudgetCache<GlyphKey, GlyphMesh, GlyphKeyHash> glyphs_{kGlyphMeshBudget};
};

}  // namespace render_text::mesh
