#!/usr/bin/env python3
"""The cinematic shader texts, the modules assembled from them and the entry
points compiled out of each module.

GLSL has one `main` per stage, so every entry point of an assembled module is
compiled on its own, with a define that maps its name to `main` (the build
passes -D<entry>=main; the text keeps each entry and its stage inputs and
outputs under `#ifdef <entry>`).

  cine_modules.py list
      one line per compiled entry point: module symbol:entry:stage
  cine_modules.py files <text>
      the files of one text in their join order, one a line, relative to
      the text folder (for test programs that build on the shipped texts)
  cine_modules.py join <output> <file>...
      writes the files joined by the same rule (for test programs that
      build on the shipped texts)
  cine_modules.py generate <text folder> <output folder>
      writes each module's text once per stage it has (<symbol>.vert, .frag,
      .comp) and cine_texts.cpp: the texts, and per entry point its module
      label, stage, the FNV-1a hash of the module text and its SPIR-V.
      The generated texts (GENERATED) are read from the output folder.
      A text kept as a folder of subject files (geom/, post/) is embedded
      once, joined, under the folder's name ("geom.glsl").
  cine_modules.py snippets <snippet folder> <output.cpp>
      writes the table of the shipped material snippets: each file's name
      without ".glsl" and its text without the final newline.

The assembly rule is the one `module_text` follows at run time: a module is
its texts joined with one newline, every text without a trailing newline.
"""
import os
import sys


def subjects(folder, names):
    return [f"{folder}/{name}.glsl" for name in names]


# The geometry programs one file a subject, joined in this order: a file
# comes after the ones it calls (the shared declarations first, each pass
# after its helpers).
GEOM_FILES = subjects("geom", [
    "declarations", "world_shape", "lighting", "world_look", "mesh_input", "world_pass", "swarm", "sky",
    "head_rig", "face_pieces", "runway_burst", "eye_calls", "wire_records", "face_grid", "wire_palette",
    "wire_place", "wire_colour", "wire_quad", "wire_pass", "model_material", "face_skin", "laser_cracks",
    "runway_materials", "model_place", "model_pass", "shadow"])

# The post passes the same way: group 1 and the pixel helpers, the stages
# every pass is drawn with, then one file a pass.
POST_FILES = subjects("post", [
    "shared", "full_screen", "fog", "reflection", "compose", "taa", "dof", "motion_blur", "bloom", "tonemap",
    "glow"])

# The texts in the order CineSources holds them: (name, files, entry points).
# `worlds` is its three files joined with one newline.
TEXTS = [
    ("common", ["common.glsl"], []),
    ("geom", GEOM_FILES,
     ["vs_geom", "vs_shadow", "fs_geom", "vs_sky", "fs_sky", "vs_model", "vs_shadow_model", "fs_model",
      "vs_wire", "vs_wire_late", "fs_wire", "fs_wire_glow"]),
    ("particles", ["particles.glsl"], ["cs_splat", "vs_resolve", "fs_resolve"]),
    ("post", POST_FILES,
     ["vs_full", "fs_fog", "fs_fog_blur_h", "fs_fog_blur_v", "fs_compose", "fs_taa", "fs_dof_seed", "fs_dof",
      "fs_mblur", "fs_prefilter", "fs_down", "fs_up", "fs_tonemap", "fs_glow_h", "fs_glow_v"]),
    ("vfx", ["vfx.glsl"], ["vs_quad", "vs_full", "fs_copy", "fs_vfx"]),
    ("eyes", ["eyes.glsl"], ["vs_eye", "fs_eye"]),
    ("inner", ["inner.glsl"], ["fs_open", "vs_il_full", "fs_shaft", "fs_comp", "vs_dust", "fs_dust"]),
    ("bggrid", ["bggrid.glsl"], ["vs_bggrid", "fs_bggrid"]),
    ("worlds", ["world_tunnel.glsl", "world_prism.glsl", "world_march.glsl"],
     ["vs_tunnel", "fs_tunnel", "vs_prism", "fs_prism", "vs_march", "fs_march"]),
    ("materials", ["materials.glsl"], []),
    ("text_head", ["text_head.glsl"], []),
    ("text_surfaces", ["text_surfaces.glsl"], ["vs_text", "fs_text"]),
    ("site_text", ["site_text.glsl"], ["fs_site_text"]),
    ("text_particles", ["text_particles.glsl"], ["cs_text"]),
    ("dancers", ["dancers.glsl"], ["cs_dancers"]),
]

# Texts the build generates into the output folder before the modules are
# assembled, taken whole: the material dispatch written by the cine_materials
# tool ends with a line feed, as the run-time assembly gives it.
GENERATED = {"materials.glsl"}

MODULES = [
    ("cine geom", ["common", "geom", "eyes", "bggrid", "worlds", "materials"]),
    ("cine particles", ["common", "particles"]),
    ("cine post", ["common", "post"]),
    ("vfx", ["vfx"]),
    ("inner light", ["common", "geom", "eyes", "inner", "materials"]),
    # The text modules compile only the text's own entry points; the pieces
    # they are joined with give declarations.
    ("text geom", ["common", "geom", "text_head", "text_surfaces", "eyes", "materials"], ["vs_text", "fs_text"]),
    ("text particles", ["common", "particles", "text_head", "text_particles"], ["cs_text"]),
    ("site text", ["common", "text_head", "text_surfaces", "site_text"], ["vs_text", "fs_site_text"]),
    ("dancers", ["common", "particles", "dancers"], ["cs_dancers"]),
]

STAGES = {"vs_": ("vert", "Vertex"), "fs_": ("frag", "Fragment"), "cs_": ("comp", "Compute")}


def symbol(label):
    return label.replace(" ", "_")


def stage_of(entry):
    return STAGES[entry[:3]]


def rows():
    entries = {name: listed for name, _, listed in TEXTS}
    for label, parts, *only in MODULES:
        for part in parts:
            for entry in entries[part]:
                if not only or entry in only[0]:
                    yield label, entry, stage_of(entry)


def read_text(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        text = f.read()
    return text[:-1] if text.endswith("\n") else text


def source_text(source, out, name):
    if name in GENERATED:
        with open(os.path.join(out, name), encoding="utf-8") as f:
            return f.read()
    return read_text(source, name)


def fnv1a64(text):
    value = 14695981039346656037
    for byte in text.encode("utf-8"):
        value = ((value ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return value


def write_if_changed(path, content):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def raw(text):
    assert ')zz"' not in text
    return 'R"zz(' + text + ')zz"'


def shipped_files(source, names, parts):
    """The rows of one text in the embedded table: each file, or a folder's
    files joined as one row named after the folder. A folder's file that the
    list leaves out would never be compiled, so it stops the build."""
    folders = {os.path.dirname(n) for n in names}
    if folders == {""}:
        return list(zip(names, parts))
    assert len(folders) == 1, names
    folder = folders.pop()
    unlisted = sorted(set(n for n in os.listdir(os.path.join(source, folder)) if n.endswith(".glsl")) -
                      {os.path.basename(n) for n in names})
    if unlisted:
        sys.exit(f"{folder}/: {', '.join(unlisted)} not in cine_modules.py's list")
    return [(folder + ".glsl", "\n".join(parts))]


def generate(source, out):
    os.makedirs(out, exist_ok=True)
    texts = {}
    files = []
    for name, names, _ in TEXTS:
        parts = [source_text(source, out, n) for n in names]
        texts[name] = "\n".join(parts)
        files += shipped_files(source, names, parts)
    module_texts = {label: "\n".join(texts[p] for p in parts) for label, parts, *_ in MODULES}
    for label, text in module_texts.items():
        for extension in sorted({stage_of(entry)[0] for l, entry, _ in rows() if l == label}):
            write_if_changed(os.path.join(out, f"{symbol(label)}.{extension}"), text)

    declarations = "".join(
        f"std::span<const std::uint32_t> {symbol(label)}_{ext}_{entry}();\n" for label, entry, (ext, _) in rows())
    table = "".join(
        f'    {{"{label}", "{entry}", CineStage::{stage}, 0x{fnv1a64(module_texts[label]):016x}ull, '
        f"render::cine_spirv::{symbol(label)}_{ext}_{entry}()}},\n" for label, entry, (ext, stage) in rows())
    text_rows = "".join(f'    {{"{name}", {raw(text)}}},\n' for name, text in files)
    write_if_changed(os.path.join(out, "cine_texts.cpp"), f"""// Generated by libs/render/cine_modules.py; do not edit.
#include "render/detail/cine/sources.hpp"

namespace render::cine_spirv {{
{declarations}}}  // namespace render::cine_spirv

namespace render::cine::build {{

std::span<const CineFile> files() {{
  static const CineFile table[] = {{
{text_rows}  }};
  return table;
}}

std::span<const CineCompiled> compiled() {{
  static const CineCompiled table[] = {{
{table}  }};
  return table;
}}

}}  // namespace render::cine::build
""")


def snippets(folder, output):
    names = sorted(n for n in os.listdir(folder) if n.endswith(".glsl"))
    rows = "".join(f'    {{"{n[:-len(".glsl")]}", {raw(read_text(folder, n))}}},\n' for n in names)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    write_if_changed(output, f"""// Generated by libs/render/cine_modules.py; do not edit.
#include "render/detail/cine/materials/materials.hpp"

namespace render::cine::materials {{

std::span<const std::pair<std::string_view, std::string_view>> shipped_snippets() {{
  static constexpr std::pair<std::string_view, std::string_view> table[] = {{
{rows}  }};
  return table;
}}

}}  // namespace render::cine::materials
""")


def main():
    if sys.argv[1] == "list":
        for label, entry, (ext, _) in rows():
            print(f"{symbol(label)}:{entry}:{ext}")
    elif sys.argv[1] == "files":
        for name, names, _ in TEXTS:
            if name == sys.argv[2]:
                print("\n".join(names))
                return
        sys.exit(f"no text {sys.argv[2]}")
    elif sys.argv[1] == "join":
        os.makedirs(os.path.dirname(sys.argv[2]), exist_ok=True)
        parts = [read_text(os.path.dirname(path), os.path.basename(path)) for path in sys.argv[3:]]
        write_if_changed(sys.argv[2], "\n".join(parts))
    elif sys.argv[1] == "generate":
        generate(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "snippets":
        snippets(sys.argv[2], sys.argv[3])
    else:
        sys.exit(f"unknown command {sys.argv[1]}")


if __name__ == "__main__":
    main()
