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
import fnmatch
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
        self.message = message

    def allows(self, path: str) -> bool:
        return any(fnmatch.fnmatch(path, glob) for glob in self.allowed)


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


def main() -> int:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = Path(sys.argv[1])
    rules = read_rules(root)
    hits = 0
    for relative, path in sources(root):
        checked = [rule for rule in rules if not rule.allows(relative)]
        if not checked:
            continue
        text = path.read_text(errors="replace")
        for number, line in enumerate(text.splitlines(), start=1):
            code = without_line_comment(line)
            for rule in checked:
                if rule.pattern.search(code):
                    print(f"{relative}:{number}: {rule.message}")
                    hits += 1
    return 1 if hits else 0


if __name__ == "__main__":
    sys.exit(main())
