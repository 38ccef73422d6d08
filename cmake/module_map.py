#!/usr/bin/env python3
"""Writes the module map (docs/modules.md) from the build's module list, or
checks that the committed map is the build's.

    module_map.py <source folder> <build folder>/zz_modules.txt docs/modules.md [--write]
"""
import os
import re
import sys
from itertools import takewhile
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
every `#include`). Layers, lowest first, and each module with its targets, include prefixes and the modules it
links directly.

One name per module: the folder `<root>/<a>/<b>` (dashes read as underscores) publishes its headers as `<a>/<b>/…`,
declares its names in namespace `<a>::<b>` (sub-namespaces of it are its own) and makes the library `zz::<a>_<b>`
(a further one `zz::<a>_<b>_<what>`); libs/test-support is `test_support`, as GoogleTest owns `testing`.
`zz_library` refuses a library or include prefix that differs, and `module_names` checks the namespaces of public
headers, which may open another module's namespace only to forward-declare its types or specialise its templates,
and of private headers: those of a library's private include folder sit under `<a>/<b>/detail/`, one in
`<a>/<b>/detail/<subject>/` declaring its names in `<a>::<b>::<subject>`.
Folders still being renamed are listed in cmake/module_names_pending.txt.

Logging: call `base::log_info` or `base::log_error` (libs/base/include/base/log.hpp) with one line of `name=value`
words; each program installs the sinks (the studio's diagnostic log and support ring, lensport's standard error).
"""


def description(folder: Path) -> str:
    """The comment right before the first library of the module's CMakeLists.txt, else the one opening it."""
    lines = (folder / "CMakeLists.txt").read_text().splitlines()
    first = next((i for i, line in enumerate(lines) if line.startswith("zz_library(")), len(lines))
    above = list(takewhile(lambda line: line.startswith("#"), reversed(lines[:first])))[::-1]
    opening = list(takewhile(lambda line: line.startswith("#"), lines))
    return " ".join(" ".join(line.lstrip("#").split()) for line in above or opening).strip()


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
            what = re.sub(r"\s*\|\s*", " / ", description(root / folder))
            out.append(f"| {folder} | {targets} | {includes} | {linked} | {what} |\n")
    return "".join(out)


def main() -> int:
    root, manifest_path, doc = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve(), Path(sys.argv[3])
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
