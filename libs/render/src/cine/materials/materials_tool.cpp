// Writes the generated material text of the shipped snippets, which the
// cinematic programs include when the build compiles them. A snippet that
// does not assemble fails the build with its message. Run at build time:
//   cine_materials <output.glsl>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/files.hpp"
#include "render/detail/cine/materials/materials.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: cine_materials <output.glsl>\n", stderr);
    return 2;
  }
  const std::string text = render::cine::materials::material_snippets().text;
  // Left untouched when unchanged, so that the programs are not compiled again.
  if (base::read_file(argv[1]) == text) return 0;
  if (auto written = base::write_file_atomic(argv[1], text, std::filesystem::perms(0644)); !written) {
    std::fprintf(stderr, "cine_materials: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
