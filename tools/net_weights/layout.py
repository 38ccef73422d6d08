"""Reorders tensors held as flat lists in row-major order of their dims."""


def transpose(values, dims, order):
    """The tensor with its axes in `order` (axis i of the result is axis
    order[i] of the source), and the new dims."""
    out_dims = [dims[a] for a in order]
    strides = [1] * len(dims)
    for a in range(len(dims) - 2, -1, -1):
        strides[a] = strides[a + 1] * dims[a + 1]
    out = []

    def walk(axis, base):
        if axis == len(order):
            out.append(values[base])
            return
        step = strides[order[axis]]
        for i in range(out_dims[axis]):
            walk(axis + 1, base + i * step)

    walk(0, 0)
    return out, out_dims


def squeeze_ones(dims, keep):
    """dims without the size-1 axes listed in keep's complement: keep names
    the axes that stay; every dropped axis must be 1."""
    for a, d in enumerate(dims):
        if a not in keep and d != 1:
            raise ValueError(f"axis {a} of {dims} is not 1")
    return [dims[a] for a in keep]
