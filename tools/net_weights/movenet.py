"""The pose net's 149 tensors from the TF.js graph model.

TF.js stores convolutions as [kh, kw, cin, cout] and depthwise kernels as
[k, k, c, 1], so the net's [k, k, cin, cout], [cin, cout] and [k, k, c] are
the same values without the size-1 axes. Batch normalisation is already
folded into each layer's weights and "bn_offset" bias. The depthwise halves
of the pyramid's and the heads' separable convolutions have no bias in the
graph (their output goes straight into the pointwise half); the net's bias
for them is zero, and the graph is checked to say so."""
import layout
import tfjs

_ROOT = "StatefulPartitionedCall/"
_FE = _ROOT + "center_net_mobile_net_v2fpn_feature_extractor/model_1/"

# The input normalisation, keypoint distance offset and cell size the net's
# code uses, as the graph holds them.
_CONSTANTS = {
    "Reshape": [0.0] * 3,
    "truediv": [0.007843017578125] * 3,
    "sub_1/y": [1.0],
    "add_5/y": [1.7998046875],
    "Reshape_13": [0.0208282470703125] * 2,
}


def _folded(prefix):
    """A backbone layer: weights and folded batch-norm bias."""
    return (_FE + "model/" + prefix + "_weights", _FE + "model/" + prefix + "_bn_offset")


def _block(n):
    """Expansion, depthwise and projection of backbone block n."""
    return [_folded(f"block_{n}_expand/Conv2D"), _folded(f"block_{n}_depthwise/depthwise"),
            _folded(f"block_{n}_project/Conv2D")]


def _plain(prefix):
    return (prefix + "/Conv2D/ReadVariableOp", prefix + "/BiasAdd/ReadVariableOp")


def _head(scope, separable, conv):
    prefix = _ROOT + f"{scope}/{separable}"
    return [(prefix + "/separable_conv2d/ReadVariableOp", None, prefix + "/separable_conv2d/depthwise"),
            (prefix + "/separable_conv2d/ReadVariableOp_1", prefix + "/BiasAdd/ReadVariableOp"),
            _plain(_ROOT + f"{scope}/{conv}")]


def _pyramid(n):
    prefix = _FE + ("separable_conv2d" if n == 0 else f"separable_conv2d_{n}")
    return [(prefix + "/separable_conv2d/ReadVariableOp", None, prefix + "/separable_conv2d/depthwise"),
            (prefix + "/separable_conv2d_weights", prefix + "/separable_conv2d_bn_offset")]


def _layers_in_order():
    """(kind, source weights, source bias or None, node of a bias-less layer)
    for every layer, in execution order; kind is "stem", "dw" or "pw"."""
    layers = [("stem",) + _folded("Conv1/Conv2D"), ("dw",) + _folded("expanded_conv_depthwise/depthwise"),
              ("pw",) + _folded("expanded_conv_project/Conv2D")]
    laterals = {2: _plain(_FE + "conv2d_3"), 5: _plain(_FE + "conv2d_2"), 9: _plain(_FE + "conv2d_1")}
    for n in range(1, 17):
        expand, depthwise, project = _block(n)
        layers += [("pw",) + expand, ("dw",) + depthwise, ("pw",) + project]
        if n in laterals:
            layers.append(("pw",) + laterals[n])
    layers += [("pw",) + _folded("Conv_1/Conv2D"), ("pw",) + _plain(_FE + "conv2d")]
    for n in range(3):
        depthwise, pointwise = _pyramid(n)
        layers += [("dw",) + depthwise, ("pw",) + pointwise]
    heads = [("center_0", "separable_conv2d_3", "conv2d_4"), ("kpt_heatmap_0", "separable_conv2d_4", "conv2d_5"),
             ("kpt_offset_0", "separable_conv2d_6", "conv2d_7"), ("kpt_regress_0", "separable_conv2d_5", "conv2d_6")]
    for head in heads:
        depthwise, pointwise, conv = _head(*head)
        layers += [("dw",) + depthwise, ("pw",) + pointwise, ("pw",) + conv]
    return layers


def _check_constants(model):
    for name, want in _CONSTANTS.items():
        got = model.value(_ROOT + name)
        if got != want:
            raise ValueError(f"{name} is {got}, the net's code uses {want}")


def _check_no_bias(model, node_name):
    node = model.node(node_name)
    if node["op"] != "DepthwiseConv2dNative" or len(node.get("input", [])) != 2:
        raise ValueError(f"{node_name} ({node['op']}) is not a depthwise convolution without bias")


def tensors(json_path):
    """The ZQN1 tensors (name, dims, halves) in execution order."""
    model = tfjs.Model(json_path)
    _check_constants(model)
    out, count = [], {"dw": 0, "pw": 0}
    for kind, weights, bias, *bias_less_node in _layers_in_order():
        name = "stem" if kind == "stem" else f"{kind}{count[kind]}"
        if kind != "stem":
            count[kind] += 1
        values, dims = model.halves(weights)
        if kind == "dw":
            dims = layout.squeeze_ones(dims, [0, 1, 2])
        elif kind == "pw":
            dims = layout.squeeze_ones(dims, [2, 3])
        out.append((name + ".w", dims, values))
        if bias is None:
            _check_no_bias(model, bias_less_node[0])
            out.append((name + ".b", [dims[-1]], [0] * dims[-1]))
        else:
            values, dims = model.halves(bias)
            out.append((name + ".b", dims, values))
    centre, dims = model.halves("ConstantFolding/" + _ROOT + "truediv_2_recip")
    out.append(("center.w", layout.squeeze_ones(dims, [0, 1]), centre))
    return out
