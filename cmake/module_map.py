#!/usr/bin/env python3
"""Writes the module map (docs/modules.md) from the build's module list, or
checks that the committed map is the build's. Either way it first refuses a
module without its one-sentence description, a module folder inside a module
of another layer and a folder holding modules of more than one layer.

    module_map.py <source folder> <build folder>/zz_modules.txt docs/modules.md [--write]
"""
import os
import re
import sys
from pathlib import Path

import check_includes
import zz_manifest

# What each layer holds, lowest first; zz_modules names the layers.
LAYERS = {
    "foundation": "errors, threads, time, files and logging; the JSON engine.",
    "library": "libraries shared by the programs, or big enough to stand alone.",
    "platform": "our layers over the desktop's devices and services.",
    "common": "what every studio feature stands on: the diagnostic log, the application shell and the "
              "command router that page commands are written for, the profile folders, the web API client and the "
              "records it reads.",
    "media": "pictures and sound: the compose pipeline and its parts, cameras, microphones, scenes.",
    "services": "the studio's long-running features over the media: the player, the stage, the show, powers, "
                "triggers, keypads, updates.",
    "surfaces": "the features that tie services together for the streamer: the table of page commands, windows, "
                "the show's output, the account.",
    "program": "the three programs: zarnell-studio, lensport and scenewright.",
    "testing": "what tests share: fixtures, fakes and helpers; only tests link it.",
}

HEADER = """\
# Module map

Generated from the build's module list (`zz_modules` in CMakeLists.txt) by `cmake/module_map.py`; the test
`module_map` fails when this file is not the build's map. After changing modules or their links, configure and run
`python3 cmake/module_map.py . build/test/zz_modules.txt docs/modules.md --write`.

A module is a folder. It links only modules of its own layer or a lower one, never itself again through what it
links, and it includes only headers of the modules it links, from their include folders (`module_includes` checks
every `#include`). A module folder holds modules of its own layer only, and so does a folder that groups modules
without being one (src/player, the player's media modules): a module of another layer has a folder of
its own, and a module's `testing/` folder, what its tests share, is the testing layer's. Each module says in one
sentence what it is, as its first library's `zz_library(<name> DESCRIPTION "…")`; `module_map` refuses a module
without one, a module folder inside a module of another layer and a folder holding modules of two layers. Layers,
lowest first, and each module with its targets, include prefixes, the modules it links directly and its sentence.

One name per module: the folder `<root>/<a>/<b>` (dashes read as underscores) publishes its headers as `<a>/<b>/…`,
declares its names in namespace `<a>::<b>` (sub-namespaces of it are its own) and makes the library `zz::<a>_<b>`
(a further one `zz::<a>_<b>_<what>`); libs/test-support is `test_support`, as GoogleTest owns `testing`.
`zz_library` refuses a library or include prefix that differs, and `module_names` checks the namespaces of public
headers, which may open another module's namespace only to forward-declare its types or specialise its templates,
and of private headers: those of a library's private include folder sit under `<a>/<b>/detail/`, one in
`<a>/<b>/detail/<subject>/` declaring its names in `<a>::<b>::<subject>`.
Folders still being renamed are listed in cmake/module_names_pending.txt.

Logging: call `base::log_info` or `base::log_error` (libs/base/include/base/log.hpp) with one short line: a leading
phrase naming the event or its subject (`start`, `gpu:`, `phonecam session made`), then what it carries as
`name=value` words or in plain words, an error's text last. Tests wait for these lines and a support report carries
them, so a line keeps its words. Each program installs the sinks (the studio's diagnostic log and support ring,
lensport's standard error).
"""


def description(module: zz_manifest.Module) -> str:
    """What the module is: the DESCRIPTION its first library gives zz_library."""
    return next((t.description for t in module.targets if t.is_module_library), "")


# The end of a sentence with more text after it.
SENTENCE_END = re.compile(r"[.!?][\"')]*\s+\S")


def enclosing(manifest: zz_manifest.Manifest, folder: str) -> zz_manifest.Module | None:
    """The module whose folder holds `folder` most closely, if any."""
    parts = folder.split("/")
    return next((manifest.modules[parent] for parent in ("/".join(parts[:n]) for n in range(len(parts) - 1, 0, -1))
                 if parent in manifest.modules), None)


def faults(manifest: zz_manifest.Manifest) -> list[str]:
    """Modules without their one-sentence description, module folders inside another layer's module, and folders
    holding modules of more than one layer."""
    found = []
    for folder, module in manifest.modules.items():
        what = description(module)
        if not what:
            found.append(f"{folder} has no description: give its first library one sentence saying what the module "
                         f"is (zz_library(<name> DESCRIPTION \"...\"))")
        elif not what.endswith(".") or SENTENCE_END.search(what):
            found.append(f"{folder}: its description is not one sentence ending in a full stop: \"{what}\"")
        parent = enclosing(manifest, folder)
        if parent is None:
            continue
        # A module's testing/ folder holds what its tests share; any other folder inside a module is of its layer.
        layer = "testing" if folder == f"{parent.folder}/testing" else parent.layer
        if module.layer != layer:
            found.append(f"{folder} ({module.layer}) sits inside {parent.folder} ({parent.layer}): a module folder "
                         f"holds only modules of its own layer (and its testing/ folder, of the testing layer); move "
                         f"it to a folder of its own")
    return found + mixed_groups(manifest)


def mixed_groups(manifest: zz_manifest.Manifest) -> list[str]:
    """Folders that are no module themselves (src/player) but hold modules of more than one layer."""
    held: dict[str, dict[str, list[str]]] = {}
    for folder, module in manifest.modules.items():
        if module.layer == "testing" and folder.endswith("/testing"):
            continue  # what a module's tests share sits beside it whatever folder holds it
        parts = folder.split("/")
        # The folders between the module and the module root, or the nearest module holding it (faults() holds that).
        for group in ("/".join(parts[:n]) for n in range(len(parts) - 1, 1, -1)):
            if group in manifest.modules:
                break
            held.setdefault(group, {}).setdefault(module.layer, []).append(folder)
    found = []
    for group, layers in held.items():
        if len(layers) > 1:
            listed = "; ".join(f"{layer}: {', '.join(sorted(layers[layer]))}"
                               for layer in manifest.layers if layer in layers)
            found.append(f"{group} holds modules of {len(layers)} layers ({listed}): a folder holds modules of one "
                         f"layer; move those of the others to folders of their own")
    return found


def prefixes(include_dir: Path) -> list[str]:
    """The include prefixes under a folder: each path down to the first folder holding files."""
    found = []
    for entry in sorted(include_dir.iterdir()):
        if not entry.is_dir():
            found.append("")
            continue
        while True:
            inside = list(entry.iterdir())
            if len(inside) != 1 or not inside[0].is_dir():
                break
            entry = inside[0]
        found.append(entry.relative_to(include_dir).as_posix() + "/")
    return sorted(set(found))


def module_map(root: Path, manifest_path: Path) -> str:
    manifest = zz_manifest.read(manifest_path)
    the_map = check_includes.Map(root, manifest_path.parent, manifest)
    links = check_includes.declared_links(manifest, the_map)
    out = [HEADER]
    for layer in manifest.layers:
        out.append(f"\n## {layer}\n{LAYERS.get(layer, '')}\n\n| module | targets | includes | links | what it is |\n"
                   "|---|---|---|---|---|\n")
        for folder, module in manifest.modules.items():
            if module.layer != layer:
                continue
            libraries = [t for t in module.targets if t.is_module_library]
            targets = ", ".join(f"`zz::{t.name.removeprefix('zz_')}`" for t in libraries)
            # Folders the build generates are left out: the map must not depend on what was built.
            dirs = {d for t in libraries for d in t.public_includes
                    if d.is_relative_to(root) and not d.is_relative_to(the_map.build) and d.is_dir()}
            includes = ", ".join(f"`{p}`" if p else "(folder itself)" for p in
                                 sorted({p for d in dirs for p in prefixes(d)}))
            linked = ", ".join(sorted(links[(folder, False)]))
            what = re.sub(r"\s*\|\s*", " / ", description(module))
            out.append(f"| {folder} | {targets} | {includes} | {linked} | {what} |\n")
    return "".join(out)


def main() -> int:
    root, manifest_path, doc = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve(), Path(sys.argv[3])
    refused = faults(zz_manifest.read(manifest_path))
    if refused:
        print("\n".join(refused))
        return 1
    text = module_map(root, manifest_path)
    if "--write" in sys.argv[4:]:
        doc.write_text(text)
        return 0
    if not doc.is_file() or doc.read_text() != text:
        print(f"{doc} is not the build's module map; run: python3 cmake/module_map.py . "
              f"{os.path.relpath(manifest_path, root)} {doc} --write")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
