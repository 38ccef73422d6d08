"""The segmentation net's 110 tensors from the TFLite model, whose layers
carry the net's own layer names ("conv2d_7/Kernel", "conv2d_7/Bias").

TFLite stores a convolution kernel as [cout, kh, kw, cin], a depthwise kernel
as [1, k, k, c] and the transposed convolution's kernel as [cout, 2, 2, cin];
the net reads [k, k, cin, cout], [cin, cout] (1 x 1), [k, k, c] and [2, 2, cin]."""
import layout
import struct
import tflite

POINTWISE = 42
DEPTHWISE = 11


def _layers():
    """Every layer the net loads."""
    names = ["conv2d", "conv2d_transpose"]
    names += [f"conv2d_{n}" for n in range(1, POINTWISE + 1)]
    names += ["depthwise_conv2d"] + [f"depthwise_conv2d_{e}" for e in range(1, DEPTHWISE)]
    return set(names)


def _kernel(layer, dims, values):
    if layer == "conv2d":
        return layout.transpose(values, dims, [1, 2, 3, 0])
    if layer.startswith("depthwise_conv2d") or layer == "conv2d_transpose":
        if dims[0] != 1:
            raise ValueError(f"{layer}: kernel {dims} has more than one output channel")
        return values, dims[1:]
    return layout.transpose(values, layout.squeeze_ones(dims, [0, 3]), [1, 0])


def tensors(tflite_path):
    """The ZQN1 tensors (name, dims, halves) in the model's execution order."""
    wanted = _layers()
    out, seen = [], set()
    for name, (dims, kind, data) in tflite.tensors(tflite_path).items():
        layer, _, part = name.partition("/")
        if layer not in wanted or part not in ("Kernel", "Bias"):
            continue
        if kind != tflite.FLOAT16:
            raise ValueError(f"{name}: stored as type {kind}, not half precision")
        values = list(struct.unpack(f"<{len(data) // 2}H", data))
        if part == "Kernel":
            values, dims = _kernel(layer, dims, values)
        out.append((f"{layer}.{'w' if part == 'Kernel' else 'b'}", dims, values))
        seen.add(out[-1][0])
    missing = sorted(f"{l}.{p}" for l in wanted for p in "wb" if f"{l}.{p}" not in seen)
    if missing:
        raise ValueError(f"the model lacks {', '.join(missing)}")
    return out
