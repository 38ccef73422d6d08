"""Writes ZQN1 weights files as the studio embeds them: the header, one table
record per tensor, and each tensor's half-precision data at the next multiple
of 64 bytes, gaps and tail zero-filled."""
import struct

ALIGN = 64
F16 = 1


def name_hash(name):
    """64-bit FNV-1a over the name's UTF-8 bytes."""
    h = 0xCBF29CE484222325
    for byte in name.encode():
        h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def _round_up(n):
    return (n + ALIGN - 1) // ALIGN * ALIGN


def write(tensors):
    """tensors: list of (name, dims, halves) with halves the 16-bit patterns in
    row-major order of dims. Returns the file's bytes."""
    end = _round_up(16 + 48 * len(tensors))
    offsets = []
    for name, dims, halves in tensors:
        count = 1
        for d in dims:
            count *= d
        if len(dims) > 4 or count != len(halves):
            raise ValueError(f"{name}: {len(halves)} values for dims {dims}")
        offsets.append(end)
        end = _round_up(end + 2 * count)
    out = bytearray(end)
    struct.pack_into("<4sIII", out, 0, b"ZQN1", 1, len(tensors), 0)
    for i, ((name, dims, halves), at) in enumerate(zip(tensors, offsets)):
        padded = list(dims) + [1] * (4 - len(dims))
        struct.pack_into("<QII4IQQ", out, 16 + 48 * i, name_hash(name), F16, len(dims), *padded, at, 2 * len(halves))
        struct.pack_into(f"<{len(halves)}H", out, at, *halves)
    return bytes(out)
