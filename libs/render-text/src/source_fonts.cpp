// The library's one compile that names the source tree's absolute path, kept
// to itself: it differs between clones in different folders, and misses the
// compiler cache in a fresh clone, where the library's other compiles hit.
#include "source_fonts.hpp"

namespace render_text::font {

const char* source_font_folder() { return ZZ_RENDER_SOURCE_DIR "/../../assets/fonts"; }

}  // namespace render_text::font
