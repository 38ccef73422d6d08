#pragma once
// The source tree's font folder, fixed when the program is built.

namespace render_text::font {

// The render library's source folder joined with "../../assets/fonts".
const char* source_font_folder();

}  // namespace render_text::font
