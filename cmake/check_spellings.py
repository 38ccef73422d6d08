#!/usr/bin/env python3
"""Refuses the old spellings of mechanisms that libs/base now holds once.

Every rules file cmake/spellings/*.tsv holds one rule a line, three columns
separated by a TAB: a Python regular expression; comma-separated path globs
(relative to the source folder, fnmatch style) where the spelling is allowed
(may be empty); the message printed. Lines starting with '#' are comments.
libs/base/** is always allowed. Text after a line comment ('//' outside a
string) is not checked, so comments may name the old spellings.

Each hit prints as `file:line: message`; any hit makes the exit code 1.

    check_spellings.py <source folder>
"""
import concurrent.futures
import fnmatch
import os
import re
import sys
from pathlib import Path

FOLDERS = ("libs", "src", "platform", "camera", "renderer", "bench")
SUFFIXES = {".cpp", ".hpp", ".h", ".c"}
ALWAYS_ALLOWED = "libs/base/**"


class Rule:
    def __init__(self, origin: str, pattern: str, allowed: str, message: str):
        try:
            self.pattern = re.compile(pattern)
        except re.error as error:
            sys.exit(f"{origin}: bad regular expression: {error}")
        self.allowed = [glob.strip() for glob in allowed.split(",") if glob.strip()]
        self.allowed.append(ALWAYS_ALLOWED)
        # fnmatch's own patterns, as one.
        self.allowed_paths = re.compile("|".join(fnmatch.translate(glob) for glob in self.allowed))
        self.message = message
        # A file's code is first searched whole, its lines joined, so that each line is matched only
        # against the rules found somewhere in it. A match inside one line is one in the joined text
        # too, save for a pattern that asks for the text's own start or end or for what must not come
        # before or after (the next line could hold it): such a rule looks at every line.
        self.whole = None if re.search(r"\\[AZ]|\(\?<?!", pattern) else re.compile(pattern, re.MULTILINE)

    def allows(self, path: str) -> bool:
        return self.allowed_paths.match(path) is not None


def read_rules(root: Path) -> list[Rule]:
    rules = []
    for rules_file in sorted((root / "cmake" / "spellings").glob("*.tsv")):
        for number, line in enumerate(rules_file.read_text().splitlines(), start=1):
            if not line.strip() or line.startswith("#"):
                continue
            columns = line.split("\t")
            origin = f"{rules_file.relative_to(root)}:{number}"
            if len(columns) != 3:
                sys.exit(f"{origin}: a rule has three TAB-separated columns, not {len(columns)}")
            rules.append(Rule(origin, *columns))
    return rules


def without_line_comment(line: str) -> str:
    """The line up to a '//' that stands outside a string or character literal."""
    first = line.find("//")
    if first < 0:
        return line
    # Most lines hold no quote before their first '//', which then ends the code.
    if '"' not in line[:first] and "'" not in line[:first]:
        return line[:first]
    quote = None
    index = 0
    while index < len(line):
        char = line[index]
        if quote:
            if char == "\\":
                index += 1
            elif char == quote:
                quote = None
        elif char in "\"'":
            quote = char
        elif line.startswith("//", index):
            return line[:index]
        index += 1
    return line


def sources(root: Path):
    for folder in FOLDERS:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            relative = path.relative_to(root)
            if any(part.startswith(("build", ".")) for part in relative.parts[:-1]):
                continue
            if path.suffix in SUFFIXES and path.is_file():
                yield relative.as_posix(), path


RULES: list[Rule] = []  # each process's own copy, read once


def take_rules(root: Path):
    RULES[:] = read_rules(root)


def file_hits(relative: str, path: Path) -> list[str]:
    """The hits in one file, in line order and for each line in the rules' order."""
    checked = [rule for rule in RULES if not rule.allows(relative)]
    if not checked:
        return []
    code_lines = [without_line_comment(line) for line in path.read_text(errors="replace").splitlines()]
    code_text = "\n".join(code_lines)
    checked = [rule for rule in checked if rule.whole is None or rule.whole.search(code_text)]
    return [f"{relative}:{number}: {rule.message}"
            for number, code in enumerate(code_lines, start=1) for rule in checked if rule.pattern.search(code)]


def main() -> int:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = Path(sys.argv[1])
    take_rules(root)  # a bad rule stops the check here, before any process starts
    files = list(sources(root))
    # Python's regular expressions take seconds over the whole tree: the files are shared out
    # between processes, and their hits printed in the files' order.
    with concurrent.futures.ProcessPoolExecutor(min(8, os.cpu_count() or 1), initializer=take_rules,
                                                initargs=(root,)) as pool:
        found = list(pool.map(file_hits, [relative for relative, _ in files], [path for _, path in files],
                              chunksize=64))
    hits = [hit for in_file in found for hit in in_file]
    for hit in hits:
        print(hit)
    return 1 if hits else 0


if __name__ == "__main__":
    sys.exit(main())
