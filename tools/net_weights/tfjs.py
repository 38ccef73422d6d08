"""Reads a TF.js graph model: the JSON manifest (graph nodes and the list of
weights with their shapes and types) and the little-endian binary the weights
are stored in, one after another in manifest order."""
import json
import os
import struct

_SIZES = {"float32": 4, "int32": 4}


class Model:
    def __init__(self, json_path):
        with open(json_path) as f:
            manifest = json.load(f)
        self.nodes = {n["name"]: n for n in manifest["modelTopology"]["node"]}
        self.weights = {}
        folder = os.path.dirname(json_path)
        for group in manifest["weightsManifest"]:
            data = b"".join(open(os.path.join(folder, p), "rb").read() for p in group["paths"])
            at = 0
            for w in group["weights"]:
                count = 1
                for d in w["shape"]:
                    count *= d
                quantized = w.get("quantization", {}).get("dtype")
                if quantized == "float16":
                    size, halves = 2, True
                elif quantized is None and w["dtype"] in _SIZES:
                    size, halves = _SIZES[w["dtype"]], False
                else:
                    raise ValueError(f"{w['name']}: unsupported storage {w['dtype']}/{quantized}")
                raw = data[at : at + size * count]
                if len(raw) != size * count:
                    raise ValueError(f"{w['name']}: the binary ends early")
                self.weights[w["name"]] = (w["shape"], raw, halves)
                at += size * count

    def halves(self, name):
        """The 16-bit patterns and shape of a half-precision weight."""
        if name not in self.weights:
            raise KeyError(f"the source has no weight {name}")
        shape, raw, halves = self.weights[name]
        if not halves:
            raise ValueError(f"{name} is not stored as half precision")
        return list(struct.unpack(f"<{len(raw) // 2}H", raw)), shape

    def value(self, name):
        """A half-precision weight's values as floats."""
        shape, raw, _ = self.weights[name]
        return list(struct.unpack(f"<{len(raw) // 2}e", raw))

    def node(self, name):
        if name not in self.nodes:
            raise KeyError(f"the graph has no node {name}")
        return self.nodes[name]
