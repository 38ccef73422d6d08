"""Reads the tensors of a TFLite model: a FlatBuffer whose root Model table
holds subgraphs (each with its tensors) and the buffers the tensors' data lie
in. Only what a weights converter needs is read: each tensor's name, shape,
element type and data bytes."""
import struct

FLOAT16 = 1  # TensorType


class _Table:
    """A FlatBuffer table at byte position pos of buf."""

    def __init__(self, buf, pos):
        self.buf, self.pos = buf, pos
        self.vtable = pos - struct.unpack_from("<i", buf, pos)[0]
        self.vtable_len = struct.unpack_from("<H", buf, self.vtable)[0]

    def _field(self, index):
        at = 4 + 2 * index
        if at >= self.vtable_len:
            return 0
        return struct.unpack_from("<H", self.buf, self.vtable + at)[0]

    def scalar(self, index, fmt, default=0):
        off = self._field(index)
        return default if off == 0 else struct.unpack_from("<" + fmt, self.buf, self.pos + off)[0]

    def _vector(self, index):
        off = self._field(index)
        if off == 0:
            return None
        at = self.pos + off
        start = at + struct.unpack_from("<I", self.buf, at)[0]
        return start + 4, struct.unpack_from("<I", self.buf, start)[0]

    def tables(self, index):
        vec = self._vector(index)
        if vec is None:
            return []
        start, n = vec
        return [_Table(self.buf, start + 4 * i + struct.unpack_from("<I", self.buf, start + 4 * i)[0]) for i in range(n)]

    def ints(self, index):
        vec = self._vector(index)
        return [] if vec is None else list(struct.unpack_from(f"<{vec[1]}i", self.buf, vec[0]))

    def raw(self, index):
        vec = self._vector(index)
        return b"" if vec is None else self.buf[vec[0] : vec[0] + vec[1]]


def tensors(path):
    """{name: (shape, type, data bytes)} of the model's first subgraph."""
    with open(path, "rb") as f:
        buf = f.read()
    if buf[4:8] != b"TFL3":
        raise ValueError(f"{path}: not a TFLite model")
    model = _Table(buf, struct.unpack_from("<I", buf, 0)[0])
    buffers = model.tables(4)  # Model.buffers
    found = {}
    for tensor in model.tables(2)[0].tables(0):  # Model.subgraphs[0].tensors
        name = tensor.raw(3).decode()  # Tensor.name
        buffer = tensor.scalar(2, "I")  # Tensor.buffer
        data = buffers[buffer].raw(0) if buffer < len(buffers) else b""
        found[name] = (tensor.ints(0), tensor.scalar(1, "b"), data)  # Tensor.shape, Tensor.type
    return found
