#!/usr/bin/env python3
"""Checks that every module has one name: a module in folder <root>/<a>/<b>
publishes its headers under include/<a>/<b>/, declares its public names in
namespace <a>::<b> and makes the CMake targets zz_<a>_<b> (and, for further
libraries in the folder, zz_<a>_<b>_<what>); dashes in folder names become
underscores. A folder that is a module root itself (renderer) is named after
itself.

A module's private headers (in a private include folder of its library, under
<a>/<b>/) sit under <a>/<b>/detail/, so that "<a>/<b>/x.hpp" is always a
public header; one in <a>/<b>/detail/<subject>/ declares its names in
namespace <a>::<b>::<subject> (or one inside it that is not another subject
folder's).

A public header may still open another namespace to forward-declare that
module's types or to specialise its templates (`template <>`, as std::hash or a
shell command trait needs), or to alias a namespace; anything else declared in a
foreign namespace is refused. cmake/module_names_pending.txt lists folders that
are still being renamed; they are skipped.

    check_names.py <source folder> <build folder>/zz_modules.txt [<pending list>]
"""
import os
import re
import sys
from pathlib import Path

import zz_manifest

HEADER_SUFFIXES = {".h", ".hpp", ".inc", ".ipp"}
NAMESPACE = re.compile(r"\b(?:inline\s+)?namespace\s+([A-Za-z_][\w:]*)?\s*(\{|=)")
FORWARD = re.compile(r"^(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+\w+(?:\s*:\s*[\w:]+)?$")
ALIAS = re.compile(r"^(?:namespace\s+\w+\s*=|using\s+\w+\s*=)")


def module_name(folder: str) -> list[str]:
    """The parts of a module's name: its folder below the module root, dashes as underscores."""
    parts = folder.split("/")
    return [part.replace("-", "_") for part in (parts[1:] or parts)]


def read_pending(path: Path) -> set[str]:
    if not path.is_file():
        return set()
    return {line.split("#")[0].strip() for line in path.read_text().splitlines()} - {""}


def blank_out(text: str) -> str:
    """The text with comments, string and character literals and preprocessor lines blanked (lines kept)."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^\s*#[^\n]*',
                         re.S | re.M)
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def matching_brace(text: str, start: int) -> int:
    """The index just past the brace that closes the one at `start`."""
    depth = 0
    for index in range(start, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return index + 1
    return len(text)


def statements(body: str):
    """The statements of a namespace body at its own level."""
    start = index = 0
    while index < len(body):
        char = body[index]
        if char == "{":  # a body or initializer ends its statement, with the semicolon after it if any
            index = matching_brace(body, index)
            index += re.match(r"\s*;?", body[index:]).end()
            yield body[start:index].strip()
            start = index
            continue
        index += 1
        if char == ";":
            yield body[start:index].strip()
            start = index
    if body[start:].strip():
        yield body[start:].strip()


def only_foreign_declarations(body: str) -> bool:
    """Whether a foreign namespace's body only forward-declares, specialises or aliases."""
    for statement in statements(body):
        statement = statement.rstrip(";").strip()
        if not statement:
            continue
        nested = NAMESPACE.match(statement)
        if nested and nested.group(2) == "{":
            inner = statement[nested.end() - 1:]
            if not only_foreign_declarations(inner[1:matching_brace(inner, 0) - 1]):
                return False
        elif not (FORWARD.match(statement) or ALIAS.match(statement) or re.match(r"template\s*<\s*>", statement)):
            return False
    return True


def outer_namespaces(text: str):
    """The namespace blocks at file level: (line, name, body)."""
    index = 0
    while True:
        match = NAMESPACE.search(text, index)
        if not match:
            return
        if match.group(2) == "=":
            index = match.end()
            continue
        brace = match.end() - 1
        end = matching_brace(text, brace)
        yield text.count("\n", 0, match.start()) + 1, match.group(1) or "", text[brace + 1:end - 1]
        index = end


def check_headers(root: Path, folder: str, include_dir: Path, namespace: str) -> list[str]:
    problems = []
    for dirpath, _, names in os.walk(include_dir):
        for name in sorted(names):
            path = Path(dirpath, name)
            if path.suffix not in HEADER_SUFFIXES:
                continue
            text = blank_out(path.read_text(errors="replace"))
            for line, declared, body in outer_namespaces(text):
                if not declared or declared == namespace or declared.startswith(namespace + "::"):
                    continue
                if only_foreign_declarations(body):
                    continue
                problems.append(f"{path.relative_to(root)}:{line}: namespace: {folder} declares names in "
                                f"namespace {declared}; its public headers declare them in namespace {namespace} "
                                "(another module's namespace only to forward-declare or specialise)")
    return problems


def check_private_headers(root: Path, folder: str, include_dir: Path, prefix: str, namespace: str) -> list[str]:
    """The private headers under <prefix>/: each under <prefix>/detail/, in its subject folder's namespace."""
    problems = []
    detail = include_dir / prefix / "detail"
    subjects = {Path(dirpath).relative_to(detail).parts for dirpath, _, _ in os.walk(detail)}
    for dirpath, _, names in os.walk(include_dir / prefix):
        for name in sorted(names):
            path = Path(dirpath, name)
            if path.suffix not in HEADER_SUFFIXES:
                continue
            if not path.is_relative_to(detail):
                problems.append(f"{path.relative_to(root)}: private header: \"{path.relative_to(include_dir)}\" is "
                                f"not under \"{prefix}/detail/\", so it reads as a public header of {folder}")
                continue
            subject = path.parent.relative_to(detail).parts
            expected = "::".join((namespace,) + subject)
            text = blank_out(path.read_text(errors="replace"))
            for line, declared, body in outer_namespaces(text):
                if not declared or declared == expected:
                    continue
                if declared == namespace or declared.startswith(namespace + "::"):
                    inner = tuple(declared.split("::")[len(namespace.split("::")):])
                    if max((s for s in subjects if inner[:len(s)] == s), key=len) == subject:
                        continue  # a namespace inside its own subject's, not another subject's
                if only_foreign_declarations(body):
                    continue
                problems.append(f"{path.relative_to(root)}:{line}: namespace: a private header of {folder} in "
                                f"{prefix}/detail/{'/'.join(subject) + '/' if subject else ''} declares names in "
                                f"namespace {declared}, not in namespace {expected}")
    return problems


def check(root: Path, manifest_path: Path, pending_path: Path) -> list[str]:
    manifest = zz_manifest.read(manifest_path)
    pending = read_pending(pending_path)
    problems = []
    for folder, module in manifest.modules.items():
        if folder in pending:
            continue
        parts = module_name(folder)
        target, prefix, namespace = "zz_" + "_".join(parts), "/".join(parts), "::".join(parts)
        for library in (t for t in module.targets if t.is_module_library):
            if library.name != target and not library.name.startswith(target + "_"):
                problems.append(f"{folder}/CMakeLists.txt: target: {library.name} is not {target} or "
                                f"{target}_<what>, as the folder {folder} names it")
            for include_dir in library.public_includes:
                if not include_dir.is_relative_to(root / folder):
                    continue
                for dirpath, _, names in os.walk(include_dir):
                    for name in sorted(names):
                        relative = Path(dirpath, name).relative_to(include_dir).as_posix()
                        if not relative.startswith(prefix + "/"):
                            problems.append(f"{Path(dirpath, name).relative_to(root)}: include prefix: "
                                            f'"{relative}" is not under "{prefix}/", as the folder {folder} '
                                            "names it")
        checked = {d for t in module.targets if t.is_module_library for d in t.public_includes
                   if d.is_relative_to(root / folder)}
        for include_dir in sorted(checked):
            problems.extend(check_headers(root, folder, include_dir, namespace))
        private = {d for t in module.targets if t.is_module_library for d in t.includes
                   if d.is_relative_to(root / folder) and d not in checked and (d / prefix).is_dir()}
        for include_dir in sorted(private):
            problems.extend(check_private_headers(root, folder, include_dir, prefix, namespace))
    return sorted(set(problems))


def main() -> int:
    root, manifest_path = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    pending = Path(sys.argv[3]) if len(sys.argv) > 3 else root / "cmake" / "module_names_pending.txt"
    problems = check(root, manifest_path, pending)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} module name(s) broken")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
