"""The module map as configured: the manifest zz_modules writes into the build
folder (zz_modules.txt), read into modules and their targets.

A module is a folder listed in zz_modules. Its files are those under its
folder and not under a folder of another module. Every target made in the
folder (libraries, programs, tests) belongs to it.
"""
from dataclasses import dataclass, field
from pathlib import Path


@dataclass
class Target:
    name: str
    folder: str
    is_module_library: bool  # made by zz_library
    type: str
    sources: list[Path] = field(default_factory=list)
    includes: list[Path] = field(default_factory=list)
    public_includes: list[Path] = field(default_factory=list)
    links: list[str] = field(default_factory=list)
    description: str = ""  # the sentence zz_library(... DESCRIPTION ...) gave


@dataclass
class Module:
    folder: str
    layer: str
    targets: list[Target] = field(default_factory=list)


@dataclass
class Manifest:
    layers: list[str]
    modules: dict[str, Module]
    targets: dict[str, Target]

    def rank(self, module: Module) -> int:
        return self.layers.index(module.layer)


def read(path: Path) -> Manifest:
    layers: list[str] = []
    modules: dict[str, Module] = {}
    targets: dict[str, Target] = {}
    for line in path.read_text().splitlines():
        kind, *words = line.split("\t")
        words = [word for word in words if word]
        if kind == "layers":
            layers = words
        elif kind == "module":
            modules[words[0]] = Module(words[0], words[1])
        elif kind == "target":
            name, folder, made_by, type_ = words
            targets[name] = Target(name, folder, made_by == "module", type_)
            modules[folder].targets.append(targets[name])
        elif kind == "description":
            text = words[1] if len(words) > 1 else ""
            targets[words[0]].description = text.replace("%3B", ";").replace("%25", "%")
        elif kind in ("sources", "includes", "public_includes", "links"):
            values = getattr(targets[words[0]], kind)
            for word in words[1:]:
                value = word if kind == "links" else Path(word)
                if value not in values and value != words[0]:
                    values.append(value)
    return Manifest(layers, modules, targets)
