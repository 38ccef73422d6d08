#!/usr/bin/python3
"""Writes the studio's two ZQN1 weights files from the published trained
models: the segmentation net from a TFLite model, the pose net from a TF.js
graph model (its JSON manifest, with the binary beside it).

usage: convert.py <segmentation .tflite> <pose .json> <output folder>"""
import os
import sys

sys.dont_write_bytecode = True  # leaves no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import movenet  # noqa: E402
import selfie  # noqa: E402
import zqn1  # noqa: E402

# The shipped files' sizes: a converted file of another size has lost or
# gained a tensor.
OUTPUTS = [("selfie.zqn1", selfie.tensors, 110, 219_200), ("movenet.zqn1", movenet.tensors, 149, 4_648_832)]


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    for (file_name, read, count, size), source in zip(OUTPUTS, argv[1:3]):
        tensors = read(source)
        data = zqn1.write(tensors)
        if len(tensors) != count or len(data) != size:
            sys.exit(f"{file_name}: {len(tensors)} tensors in {len(data)} bytes, expected {count} in {size}")
        with open(os.path.join(argv[3], file_name), "wb") as f:
            f.write(data)
        print(f"{file_name}: {count} tensors, {size} bytes")


if __name__ == "__main__":
    main(sys.argv)
