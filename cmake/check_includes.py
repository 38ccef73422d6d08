#!/usr/bin/env python3
"""Checks every module's #include lines against the module map, as the build
checks its links:

- a module includes another module's headers only from that module's public
  include folders ("private include");
- only modules of its own layer or a lower one; tests may also include the
  testing layer ("upward include");
- only modules it links directly: its libraries and programs for their own
  files, any of its targets for its tests ("undeclared include");
- and no module reaches itself again through the modules it links ("cycle").

An include names a file of the project when it resolves, as the compiler
would, beside the including file, in an include folder of the including
module's targets, or in a public include folder of any module; anything else
(the standard library, packages) is not checked.

    check_includes.py <source folder> <build folder>/zz_modules.txt
"""
import os
import re
import sys
from pathlib import Path

import zz_manifest

SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp", ".inc", ".ipp"}
# A benchmark beside a module's code, like its tests, may build its inputs with the testing layer.
TEST_FOLDERS = {"tests", "fuzz", "bench"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


class Map:
    """Where files and include folders sit among the modules."""

    def __init__(self, root: Path, build: Path, manifest: zz_manifest.Manifest):
        self.root, self.build, self.manifest = root, build, manifest
        self.folders = sorted(manifest.modules, key=len, reverse=True)
        # Every header under a public include folder, by the path it is included as.
        self.public: dict[str, Path] = {}
        self.public_dirs: dict[str, list[Path]] = {folder: [] for folder in manifest.modules}
        for target in manifest.targets.values():
            for folder in target.public_includes:
                self.public_dirs[target.folder].append(folder)
                for dirpath, _, names in os.walk(folder):
                    for name in names:
                        path = Path(dirpath, name)
                        self.public.setdefault(path.relative_to(folder).as_posix(), path)
        self.private_dirs = {folder: [d for t in module.targets for d in t.includes]
                             for folder, module in manifest.modules.items()}

    def relative(self, path: Path) -> str | None:
        """The path below the build folder (which may lie inside the source folder), else the source folder."""
        for base in (self.build, self.root):
            if path.is_relative_to(base):
                return path.relative_to(base).as_posix()
        return None

    def module_of(self, path: Path) -> str | None:
        relative = self.relative(path)
        return relative and next((f for f in self.folders if relative.startswith(f + "/")), None)

    def is_test_file(self, path: Path, folder: str) -> bool:
        inside = self.relative(path)[len(folder) + 1:].split("/")
        return any(part in TEST_FOLDERS for part in inside[:-1])

    def resolve(self, path: Path, folder: str, quoted: bool, name: str) -> Path | None:
        candidates = [path.parent] if quoted else []
        for base in candidates + self.private_dirs[folder]:
            found = base / name
            if found.is_file():
                return Path(os.path.normpath(found))
        return self.public.get(name)

    def is_public(self, path: Path, folder: str) -> bool:
        return any(path.is_relative_to(d) for d in self.public_dirs[folder])


def module_files(the_map: Map, folder: str):
    """The module's own source files: not under a nested module, not test data."""
    base = the_map.root / folder
    for dirpath, dirnames, names in os.walk(base):
        dirnames[:] = sorted(d for d in dirnames if d != "data"
                             and the_map.module_of(Path(dirpath, d, "x")) == folder)
        for name in sorted(names):
            if Path(name).suffix in SOURCE_SUFFIXES:
                yield Path(dirpath, name)


def linked_modules(manifest: zz_manifest.Manifest, target: zz_manifest.Target) -> set[str]:
    return {manifest.targets[link].folder for link in target.links if link in manifest.targets}


def declared_links(manifest: zz_manifest.Manifest, the_map: Map) -> dict[tuple[str, bool], set[str]]:
    """The modules each module links directly: (folder, for tests?) -> folders."""
    links: dict[tuple[str, bool], set[str]] = {}
    for folder, module in manifest.modules.items():
        for for_tests in (False, True):
            linked = set()
            for target in module.targets:
                # A module's own library is never a test target, whatever its name ends in.
                testing_target = not target.is_module_library and (target.name.endswith("_test") or any(
                    the_map.module_of(s) and the_map.is_test_file(s, the_map.module_of(s)) for s in target.sources))
                if for_tests or not testing_target:
                    linked |= linked_modules(manifest, target)
            linked.discard(folder)
            links[(folder, for_tests)] = linked
    return links


def allowed_for_sources(manifest: zz_manifest.Manifest, the_map: Map, links) -> dict[Path, tuple[str, set[str]]]:
    """For each source file that targets of its own module compile: those targets' names, and what the file may
    include: the modules those targets link and those its module's libraries and programs link. Headers, which
    no target lists, take every target of their module (see declared_links)."""
    allowed: dict[Path, tuple[str, set[str]]] = {}
    for target in manifest.targets.values():
        for source in target.sources:
            if the_map.module_of(source) != target.folder:
                continue
            names, modules = allowed.get(source, ("", set(links[(target.folder, False)])))
            allowed[source] = (f"{names}, {target.name}" if names else target.name,
                               modules | (linked_modules(manifest, target) - {target.folder}))
    return allowed


def find_cycles(graph: dict[str, set[str]]) -> list[list[str]]:
    """One cycle through each group of modules that reach each other."""
    index: dict[str, int] = {}
    low: dict[str, int] = {}
    stack: list[str] = []
    groups: list[list[str]] = []

    def visit(node: str):
        index[node] = low[node] = len(index)
        stack.append(node)
        for other in sorted(graph[node]):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(group)

    for node in sorted(graph):
        if node not in index:
            visit(node)
    cycles = []
    for group in groups:
        start = min(group)
        path, seen = [start], {start}
        while True:  # walk inside the group until back at the start
            step = min((n for n in graph[path[-1]] if n in group and (n == start or n not in seen)),
                       key=lambda n: (n != start, n))
            if step == start:
                break
            path.append(step)
            seen.add(step)
        cycles.append(path + [start])
    return cycles


def check(root: Path, manifest_path: Path) -> list[str]:
    manifest = zz_manifest.read(manifest_path)
    the_map = Map(root, manifest_path.parent, manifest)
    links = declared_links(manifest, the_map)
    allowed_by_targets = allowed_for_sources(manifest, the_map, links)
    modules = manifest.modules
    problems: list[str] = []
    # The first include line seen from one module into another, for the cycle messages.
    first_include: dict[tuple[str, str], str] = {}
    for folder, module in modules.items():
        for path in module_files(the_map, folder):
            for_tests = the_map.is_test_file(path, folder)
            whose_files = "the tests of " + folder if for_tests else folder
            where = path.relative_to(root).as_posix()
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(2)
                found = the_map.resolve(path, folder, match.group(1) == '"', name)
                other = found and the_map.module_of(found)
                if not other or other == folder:
                    continue
                site = f"{where}:{number}"
                if not for_tests:
                    first_include.setdefault((folder, other), f'{site} includes "{name}"')
                if not the_map.is_public(found, other):
                    problems.append(f'{site}: private include: "{name}" is {found.relative_to(root)}, not in a '
                                    f"public include folder of {other}; move what is shared into a module's "
                                    "include/ folder (test helpers into the testing layer)")
                    continue
                if manifest.rank(modules[other]) > manifest.rank(module) and not (
                        for_tests and modules[other].layer == "testing"):
                    problems.append(f'{site}: upward include: {folder} ({module.layer}) includes "{name}" of '
                                    f"{other} ({modules[other].layer}); a module includes only modules of its "
                                    "own layer or a lower one")
                    continue
                whose, allowed = allowed_by_targets.get(path, (whose_files, links[(folder, for_tests)]))
                if other not in allowed:
                    problems.append(f'{site}: undeclared include: "{name}" is in {other}, which {whose} does '
                                    "not link; link it directly or drop the include")
    graph = {folder: links[(folder, False)] for folder in modules}
    for cycle in find_cycles(graph):
        steps = [first_include.get((a, b), f"{a}/CMakeLists.txt links {b}") for a, b in zip(cycle, cycle[1:])]
        problems.append(f"cycle: {' -> '.join(cycle)}: " + "; ".join(steps) +
                        "; modules may not reach themselves again through what they link")
    return problems


def main() -> int:
    root, manifest_path = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    problems = check(root, manifest_path)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include rule(s) broken")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
