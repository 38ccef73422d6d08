/*
 * Turns a text record into a centred 3D word mesh with sample points scattered over its surface.
 * WordBuilder::build picks a requested font and the Inter fallback, walks the text with a pen
 * measured in ems, and takes each letter's mesh from glyph_mesh. Font bytes and glyph meshes are
 * cached in the builder, so repeated letters are not built again while they stay cached. Centring
 * comes after the last letter, when the full advance is known, and sampling comes last because it
 * copies final vertex positions.
 */
#include "render_text/word_layout.hpp"

#include <bit>
#include <cmath>
#include <ft2build.h>
#include <stdexcept>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TAGS_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include "base/text.hpp"
#include "render_text/sfnt_tables.hpp"

namespace render_text::mesh {
namespace fs = std::filesystem;

// A face without a source path hashes as 0, then the face index is spread over the word so that
// faces of one collection differ.
std::size_t FontKeyHash::operator()(const FontKey& key) const {
  std::size_t h = key.source ? std::hash<std::string>{}(key.source->native()) : 0;
  return h ^ (std::size_t{key.face} * 0x9E3779B97F4A7C15ull);
}

std::size_t GlyphKeyHash::operator()(const GlyphKey& key) const {
  // The shifted fields may overlap and collide. That costs only lookup time, since a hash table
  // still compares whole keys.
  std::uint64_t fields = (std::uint64_t{key.glyph} << 48) ^ (std::uint64_t{key.wght_bits} << 16) ^
                         (std::uint64_t{key.depth_milli} << 8) ^ key.bevel_milli;
  return FontKeyHash{}(key.font) ^ static_cast<std::size_t>(seeded_hash(fields, 0));
}

// A parsed face over bytes it keeps alive.
struct WordBuilder::Face {
  // FreeType reads from this memory for as long as the face is open and does not copy it. The
  // destructor body closes the face before this member is released.
  font::FontBytes data;
  FT_Face face = nullptr;
  Face(FT_Library library, font::FontBytes bytes, std::uint32_t index) : data(std::move(bytes)) {
    // A failed parse leaves face null instead of throwing, so callers must test it before using
    // the other methods.
    if (FT_New_Memory_Face(library, data->data(), static_cast<FT_Long>(data->size()), index, &face) != 0) face = nullptr;
  }
  ~Face() {
    if (face) FT_Done_Face(face);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  // Falls back to 1000 so that divisions by the em size never divide by zero.
  float upem() const { return face->units_per_EM ? face->units_per_EM : 1000.0f; }
  // Returns 0 when the font has no glyph for the code, which build takes as the sign to try Inter.
  std::uint16_t glyph_of(char32_t code) const { return static_cast<std::uint16_t>(FT_Get_Char_Index(face, code)); }
  std::vector<unsigned char> table(FT_ULong tag) const {
    FT_ULong length = 0;
    // Called twice: with no buffer FreeType only reports the length, then the second call fills a
    // buffer of that size. A missing table gives an empty vector.
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0) return {};
    std::vector<unsigned char> bytes(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length) != 0) return {};
    return bytes;
  }
  // Every axis at its default except `wght`.
  void set_weight(float wght) {
    // A font without variation axes fails here and is left as it is. The weight is passed on as
    // 16.16 fixed point, so 700 becomes 45875200.
    FT_MM_Var* mm = nullptr;
    if (FT_Get_MM_Var(face, &mm) != 0) return;
    std::vector<FT_Fixed> coords(mm->num_axis);
    for (FT_UInt i = 0; i < mm->num_axis; ++i)
      coords[i] = mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't') ? static_cast<FT_Fixed>(std::lround(wght * 65536.0))
                                                                     : mm->axis[i].def;
    FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
    FT_Done_MM_Var(face->glyph->library, mm);
  }
};

WordBuilder::WordBuilder(const font::FontIndex& index) : index_(index) {
  if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("freetype init");
}
WordBuilder::~WordBuilder() { FT_Done_FreeType(library_); }

// The cached bytes are shared, so a Face can go on using them after the cache drops its entry. A
// failed load is not cached and is tried again next time.
font::FontBytes WordBuilder::font_data(const font::FaceInfo& face) {
  FontKey key{face.path, face.face};
  if (auto cached = fonts_.get(key)) return cached;
  auto bytes = font::load_font_bytes(face);
  if (bytes) fonts_.insert(key, bytes, bytes->size());
  return bytes;
}

std::shared_ptr<const GlyphMesh> WordBuilder::glyph_mesh(const font::FontChoice& choice, const font::FontBytes& data,
                                                         std::uint16_t glyph, const WordKey& key) {
  // The weight enters the key by its bit pattern, with 0 for no weight, so each instance of a
  // variable font has its own meshes.
  GlyphKey gk{{choice.face.path, choice.face.face}, glyph,
              choice.wght ? std::bit_cast<std::uint32_t>(*choice.wght) : 0u, key.depth_milli, key.bevel_milli};
  if (auto cached = glyphs_.get(gk)) return cached;
  // Opened only on a cache miss, and private to this call, so set_weight cannot disturb the faces
  // that build holds open.
  Face face(library_, data, choice.face.face);
  // A face that does not parse gives an empty mesh, which is cached like any other.
  auto mesh = std::make_shared<const GlyphMesh>(face.face ? [&] {
    if (choice.wght) face.set_weight(*choice.wght);
    return build_glyph_mesh(face.face, glyph, key.depth_milli / 1000.0f, key.bevel_milli / 1000.0f);
  }() : GlyphMesh{});
  glyphs_.insert(gk, mesh, 48 * mesh->vertices.size() + 32);
  return mesh;
}

namespace {

void place_letter(WordMesh& word, const GlyphMesh& glyph, float pen, float depth) {
  // After 64 letters nothing more is added, though build still moves the pen on. Glyphs without
  // vertices take no letter number.
  if (word.letters.size() >= 64 || glyph.vertices.empty()) return;
  const float letter = static_cast<float>(word.letters.size());
  for (TVertex v : glyph.vertices) {
    v.pos[0] += pen;
    v.centroid[0] += pen;
    // The fourth position component carries the letter's index into word.letters; scatter_samples
    // passes it on to the samples.
    v.pos[3] = letter;
    word.vertices.push_back(v);
  }
  word.letters.push_back({(glyph.max[0] - glyph.min[0]) / 2, (glyph.max[1] - glyph.min[1]) / 2,
                          (glyph.min[0] + glyph.max[0]) / 2 + pen, (glyph.min[1] + glyph.max[1]) / 2, depth / 2});
}

// Moves the origin to half the advance and half the capital height. Vertices, centroids and letter
// centres must shift together or they would no longer agree; z is left alone.
void centre(WordMesh& word, float pen) {
  const float dx = -pen / 2, dy = -word.cap / 2;
  for (TVertex& v : word.vertices) {
    v.pos[0] += dx, v.pos[1] += dy;
    v.centroid[0] += dx, v.centroid[1] += dy;
  }
  for (GlyphInfo& g : word.letters) g.centre_x += dx, g.centre_y += dy;
}

// Points on the front face, front bevels and walls, area-weighted, drawn from
// a generator seeded by the shown text's byte length.
void scatter_samples(WordMesh& word) {
  using V3 = std::array<float, 3>;
  auto p = [&](std::size_t i) { return V3{word.vertices[i].pos[0], word.vertices[i].pos[1], word.vertices[i].pos[2]}; };
  std::vector<std::size_t> firsts;
  std::vector<float> running;
  float total = 0;
  for (std::size_t t = 0; t + 2 < word.vertices.size(); t += 3) {
    float kind = word.vertices[t].normal[3];
    if (kind >= 3) continue;
    V3 a = p(t), b = p(t + 1), c = p(t + 2);
    V3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    V3 x{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    float area = 0.5f * std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    // Kind 0 triangles count 1.6 times their area, so they draw more points. Areas 1 (kind 0) and
    // 2 (another kind) give running totals of 1.6 and 3.6.
    total += kind == 0 ? area * 1.6f : area;
    firsts.push_back(t);
    running.push_back(total);
  }
  // Without any area there is nothing to draw from, and the word is left with no samples.
  if (firsts.empty() || !(total > 0)) return;
  std::uint64_t state = seeded_hash(word.key.text.size(), 0x534D504C);
  auto draw = [&] { return unit_value(splitmix64(state)); };
  word.samples.reserve(word.key.particles);
  for (std::uint32_t i = 0; i < word.key.particles; ++i) {
    float c = draw() * total;
    // Finds the first running total not below c: with totals 1.6 and 3.6, a draw of 2.0 lands in
    // the second triangle. The end check below covers a c that rounds past the last total.
    auto it = std::lower_bound(running.begin(), running.end(), c);
    std::size_t t = firsts[it == running.end() ? firsts.size() - 1 : std::size_t(it - running.begin())];
    float u2 = draw(), u3 = draw();
    // Folds the unit square onto the triangle: 0.8 and 0.6 sum to more than 1 and become 0.2 and
    // 0.4. Without it, points could fall outside the triangle.
    float a = u2 + u3 > 1 ? 1 - u2 : u2, b = u2 + u3 > 1 ? 1 - u3 : u3;
    V3 p0 = p(t), p1 = p(t + 1), p2 = p(t + 2);
    Sample s;
    for (int k = 0; k < 3; ++k) s[k] = p0[k] + a * (p1[k] - p0[k]) + b * (p2[k] - p0[k]);
    s[3] = word.vertices[t].pos[3];
    word.samples.push_back(s);
  }
}

}  // namespace

WordMesh WordBuilder::build(const core::text::Text& record) {
  WordMesh word;
  word.key = word_key(record);
  const float depth = word.key.depth_milli / 1000.0f;
  word.depth = depth;
  auto requested = font::pick_font(index_, record.font.family, word.key.weight);
  auto fallback = font::pick_font(index_, "Inter", word.key.weight);
  auto fallback_data = font_data(fallback.face);
  // The fallback must load and parse, since letters missing from the requested font depend on it.
  // Either failure throws.
  if (!fallback_data) throw std::runtime_error("Inter is compiled in");
  auto requested_data = font_data(requested.face);
  if (!requested_data) requested_data = fallback_data;

  Face req(library_, requested_data, requested.face.face);
  Face inter(library_, fallback_data, 0);
  if (!inter.face) throw std::runtime_error("Inter parses");
  // When this is false every letter is looked up in Inter, and the capital height and space keep
  // their defaults.
  const bool has_req = req.face != nullptr;

  word.cap = 0.7f;
  if (has_req)
    if (auto cap = font::os2_cap_height(req.table(TTAG_OS2))) word.cap = *cap / req.upem();
  // Keeps an odd value in the font from pushing the word far off centre, as centre uses cap.
  word.cap = std::clamp(word.cap, 0.3f, 1.2f);

  const auto kern = has_req ? req.table(TTAG_kern) : std::vector<unsigned char>{};
  float space = 0.3f;
  if (has_req)
    if (auto g = req.glyph_of(0x20)) {
      // FT_LOAD_NO_SCALE gives the advance in font units, so dividing by the em size gives ems:
      // 512 of 2048 is 0.25.
      FT_Fixed adv = 0;
      if (FT_Get_Advance(req.face, g, FT_LOAD_NO_SCALE, &adv) == 0 && adv > 0) space = adv / req.upem();
    }

  float pen = 0;
  std::optional<std::uint16_t> previous;
  for (const auto& scalar : base::scalars(word.key.text)) {
    const char32_t code = scalar.code;
    if (base::is_white_space(code)) {
      pen += space;
      // Forgetting the last glyph means that letters on either side of a space are not kerned
      // together.
      previous.reset();
      continue;
    }
    const font::FontChoice* choice = nullptr;
    font::FontBytes data;
    std::uint16_t glyph = has_req ? req.glyph_of(code) : 0;
    if (glyph != 0) {
      if (previous && !kern.empty())
        if (auto k = font::kern_pair(kern, *previous, glyph)) pen += *k / req.upem();
      choice = &requested, data = requested_data;
      previous = glyph;
    } else if ((glyph = inter.glyph_of(code)) != 0) {
      choice = &fallback, data = fallback_data;
      // Glyph numbers belong to one font, so a number from before an Inter letter must not be
      // paired with a later one from the requested font.
      previous.reset();
    } else {
      pen += 0.5f;
      continue;
    }
    auto mesh = glyph_mesh(*choice, data, glyph, word.key);
    place_letter(word, *mesh, pen, depth);
    pen += mesh->advance;
  }
  centre(word, pen);
  scatter_samples(word);
  // Keeps the width above zero for empty text; centring has already used the true pen.
  word.width = std::max(pen, 0.1f);
  return word;
}

}  // namespace render_text::mesh
