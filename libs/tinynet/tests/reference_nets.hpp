/*
 * Computes both nets' expected outputs with simple loops over one height x width x channel array
 * type. Small layer functions (convolution, 1 x 1 convolution, sum, mean, channel scaling,
 * upsampling) each return a new array, and the two net functions chain them. Weights are fetched
 * by name for each layer, so a layer's number in the code decides which tensors it uses. The first
 * net ends in a mask of the input's size, the second in four raw heads that the caller still has
 * to decode.
 */
#pragma once
// Both nets written again, plainly, in double precision, straight from their
// layer tables: the yardstick that catches wrong wiring, which weights with a
// known answer cannot.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tinynet/format.hpp"

namespace tinynet::reference {

// A height x width x channel array stored with the channels innermost, so the value at (y, x, ch)
// sits at (y * w + x) * c + ch. With w = 4 and c = 3, at(1, 2, 0) is element 18. Several functions
// below index v directly and rely on this order, as in i % c for the channel. It starts at zero,
// which mean needs for its sums.
struct T {
  std::size_t h = 0, w = 0, c = 0;
  std::vector<double> v;
  T(std::size_t h_, std::size_t w_, std::size_t c_) : h(h_), w(w_), c(c_), v(h_ * w_ * c_, 0.0) {}
  double& at(std::size_t y, std::size_t x, std::size_t ch) { return v[(y * w + x) * c + ch]; }
  double at(std::size_t y, std::size_t x, std::size_t ch) const { return v[(y * w + x) * c + ch]; }
};

enum class A { None, Relu, Relu6, HardSwish, Sigmoid };

inline double act(A a, double v) {
  switch (a) {
    case A::None: return v;
    case A::Relu: return std::max(v, 0.0);
    case A::Relu6: return std::min(std::max(v, 0.0), 6.0);
    // Zero up to -3, v itself from 3 on, and a curve between: v = 1 gives 1 * 4 / 6, about 0.667.
    case A::HardSwish: return v * std::min(std::max(v + 3.0, 0.0), 6.0) / 6.0;
    case A::Sigmoid: return 1.0 / (1.0 + std::exp(-v));
  }
  return v;
}

// Weights by name, widened to double.
struct Params {
  // Held by reference, so the parsed weights must outlive this object.
  const format::Weights& weights;
  // Tensors are matched by the hash of their name, and the values are copied out as doubles on
  // each call. A name that matches nothing throws, so a wrong layer number cannot quietly compute
  // with empty weights.
  std::vector<double> operator()(const std::string& name) const {
    for (const format::Tensor& t : weights.tensors())
      if (t.hash == format::name_hash(name)) return {t.data.begin(), t.data.end()};
    throw std::runtime_error("no tensor " + name);
  }
};

// k x k convolution with SAME padding; depthwise when `cout` is 0.
inline T conv(const T& x, const std::vector<double>& wt, const std::vector<double>& b, std::size_t k,
              std::size_t s, std::size_t cout, A a) {
  const bool depthwise = cout == 0;
  const std::size_t co_n = depthwise ? x.c : cout;
  // Division rounding up: 5 rows at stride 2 give 3.
  const std::size_t oh = (x.h + s - 1) / s, ow = (x.w + s - 1) / s;
  const auto lead = [&](std::size_t n, std::size_t o) {
    // The padding the last window needs, of which the smaller half goes in front. For n = 192, k =
    // 3, s = 2 the total is 95 * 2 + 3 - 192 = 1, so nothing is padded at the top and one row at
    // the bottom; at stride 1 the total is 2, one on each side. The subtraction is signed because
    // it can go below zero.
    const long total = std::max<long>(0, static_cast<long>((o - 1) * s + k) - static_cast<long>(n));
    return total / 2;
  };
  const long top = lead(x.h, oh), left = lead(x.w, ow);
  T y(oh, ow, co_n);
  for (std::size_t i = 0; i < oh; ++i)
    for (std::size_t j = 0; j < ow; ++j)
      for (std::size_t co = 0; co < co_n; ++co) {
        double sum = b[co];
        for (std::size_t kr = 0; kr < k; ++kr)
          for (std::size_t kc = 0; kc < k; ++kc) {
            // Signed, since a window can start above or left of the input; unsigned values would
            // wrap.
            const long r = static_cast<long>(s * i + kr) - top, c = static_cast<long>(s * j + kc) - left;
            // Positions in the padding add nothing to the sum, the same as padding with zeros.
            if (r < 0 || c < 0 || r >= static_cast<long>(x.h) || c >= static_cast<long>(x.w)) continue;
            // Depthwise weights are ordered row, column, channel, and each output reads only its
            // own channel. Full convolution weights are ordered row, column, input channel, output
            // channel.
            if (depthwise)
              sum += x.at(r, c, co) * wt[(kr * k + kc) * x.c + co];
            else
              for (std::size_t ci = 0; ci < x.c; ++ci)
                sum += x.at(r, c, ci) * wt[((kr * k + kc) * x.c + ci) * cout + co];
          }
        y.at(i, j, co) = act(a, sum);
      }
  return y;
}

// A 1 x 1 convolution: each pixel's channels are mixed on their own, with weights ordered input
// channel, then output channel. The output channel count is taken from the length of the bias.
inline T pw(const T& x, const std::vector<double>& wt, const std::vector<double>& b, A a) {
  const std::size_t cout = b.size();
  T y(x.h, x.w, cout);
  for (std::size_t p = 0; p < x.h * x.w; ++p)
    for (std::size_t co = 0; co < cout; ++co) {
      double sum = b[co];
      for (std::size_t ci = 0; ci < x.c; ++ci) sum += x.v[p * x.c + ci] * wt[ci * cout + co];
      y.v[p * cout + co] = act(a, sum);
    }
  return y;
}

// Both arrays must have the same shape; the loop runs over the size of a and does not check b.
inline T add(const T& a, const T& b) {
  T y = a;
  for (std::size_t i = 0; i < y.v.size(); ++i) y.v[i] += b.v[i];
  return y;
}

// Averages each channel over the whole picture into a 1 x 1 array, the input of the channel gates.
inline T mean(const T& x) {
  T y(1, 1, x.c);
  for (std::size_t p = 0; p < x.h * x.w; ++p)
    for (std::size_t ch = 0; ch < x.c; ++ch) y.v[ch] += x.v[p * x.c + ch];
  for (double& v : y.v) v /= static_cast<double>(x.h * x.w);
  return y;
}

// Scales each channel of x by one factor from s, a 1 x 1 array with as many channels as x.
inline T mul_ch(const T& x, const T& s) {
  T y = x;
  for (std::size_t i = 0; i < y.v.size(); ++i) y.v[i] *= s.v[i % x.c];
  return y;
}

// Bilinear 2x upsampling with half-pixel centres, clamped at the edges.
inline T resize2(const T& x) {
  T y(2 * x.h, 2 * x.w, x.c);
  // Output o lies at o / 2 - 0.25 in input coordinates, always a quarter step from its base, so
  // the weights are 0.75 and 0.25. o = 3 lies at 1.25: base 1, neighbour 2. o = 4 lies at 1.75:
  // base 2, neighbour 1. At the last output the neighbour is clamped onto the base, which gives
  // the edge value itself.
  const auto pick = [](std::size_t o, std::size_t n, std::size_t& base, std::size_t& near, double& f) {
    base = o / 2;
    // Handled apart because base - 1 would wrap around at 0.
    if (o == 0) {
      near = 0, f = 0;
    } else if (o % 2 == 0) {
      near = base - 1, f = 0.25;
    } else {
      near = std::min(base + 1, n - 1), f = 0.25;
    }
  };
  for (std::size_t oy = 0; oy < y.h; ++oy)
    for (std::size_t ox = 0; ox < y.w; ++ox) {
      std::size_t g, ny, q, nx;
      double fy, fx;
      pick(oy, x.h, g, ny, fy);
      pick(ox, x.w, q, nx, fx);
      for (std::size_t ch = 0; ch < x.c; ++ch) {
        const double near = x.at(ny, nx, ch) * fx + x.at(ny, q, ch) * (1 - fx);
        const double base = x.at(g, nx, ch) * fx + x.at(g, q, ch) * (1 - fx);
        y.at(oy, ox, ch) = near * fy + base * (1 - fy);
      }
    }
  return y;
}

inline T input(const std::vector<std::uint8_t>& rgb, std::size_t h, std::size_t w, double scale, double shift) {
  T x(h, w, 3);
  for (std::size_t i = 0; i < x.v.size(); ++i) x.v[i] = rgb[i] * scale + shift;
  return x;
}

// The segmentation net: the mask, h x w.
inline std::vector<double> selfie(const format::Weights& weights, const std::vector<std::uint8_t>& rgb, std::size_t h,
                                  std::size_t w) {
  // h and w must be multiples of 16: the net halves the picture four times and then doubles it
  // back, and add and fuse need each doubled size to equal the stored one. A side of 48 goes 24,
  // 12, 6, 3 and back up through 6, 12 and 24.
  const Params p{weights};
  const auto PW = [&](const T& x, int n, A a) {
    return pw(x, p(fmt::format("conv2d_{}.w", n)), p(fmt::format("conv2d_{}.b", n)), a);
  };
  const auto DW = [&](const T& x, int e, std::size_t k, std::size_t s, A a) {
    const std::string prefix = e == 0 ? "depthwise_conv2d" : fmt::format("depthwise_conv2d_{}", e);
    return conv(x, p(prefix + ".w"), p(prefix + ".b"), k, s, 0, a);
  };
  const T s2 = conv(input(rgb, h, w, 1.0 / 255.0, 0.0), p("conv2d.w"), p("conv2d.b"), 3, 2, 16, A::HardSwish);
  const T a = DW(PW(s2, 1, A::Relu), 0, 3, 2, A::Relu);
  // A squeeze gate: the channel means pass through two 1 x 1 layers, the last a sigmoid, and scale
  // the channels of a by 0 to 1.
  const T s4 = PW(mul_ch(a, PW(PW(mean(a), 2, A::Relu), 3, A::Sigmoid)), 4, A::None);
  const T b = PW(DW(PW(s4, 5, A::Relu), 1, 3, 2, A::Relu), 6, A::None);
  const T s8 = add(PW(DW(PW(b, 7, A::Relu), 2, 3, 1, A::Relu), 8, A::None), b);
  const T d = DW(PW(s8, 9, A::HardSwish), 3, 5, 2, A::HardSwish);
  T x = PW(mul_ch(d, PW(PW(mean(d), 10, A::Relu), 11, A::Sigmoid)), 12, A::None);
  // Each round uses four 1 x 1 layers in a row, n to n + 3, and one depthwise layer. Stride 1
  // keeps the size, so the shortcut to x can be added.
  for (const auto& [n, e] : {std::pair{13, 4}, {17, 5}, {21, 6}, {25, 7}}) {
    const T v = DW(PW(x, n, A::HardSwish), e, 5, 1, A::HardSwish);
    const T scaled = mul_ch(v, PW(PW(mean(v), n + 1, A::Relu), n + 2, A::Sigmoid));
    x = add(PW(scaled, n + 3, A::None), x);
  }
  const T gate = PW(mean(x), 30, A::Sigmoid);
  const T u8 = PW(resize2(mul_ch(PW(x, 29, A::Relu), gate)), 31, A::None);
  // Joins an upsampled array with the stored one of the same size. The gate is computed from the
  // sum of both but scales only skip; up goes in whole. Uses layers pa to pa + 2.
  const auto fuse = [&](const T& skip, const T& up, int pa, int e) {
    const T g = PW(PW(mean(add(skip, up)), pa, A::Relu), pa + 1, A::Sigmoid);
    T y = up;
    for (std::size_t i = 0; i < y.v.size(); ++i) y.v[i] += skip.v[i] * g.v[i % skip.c];
    const T z = PW(y, pa + 2, A::Relu);
    return add(z, DW(z, e, 3, 1, A::Relu));
  };
  const T u4 = PW(resize2(fuse(s8, u8, 32, 8)), 35, A::None);
  const T u2 = PW(resize2(fuse(s4, u4, 36, 9)), 39, A::None);
  const T top = fuse(s2, u2, 40, 10);
  const std::vector<double> up_w = p("conv2d_transpose.w");
  const double up_b = p("conv2d_transpose.b")[0];
  std::vector<double> mask(h * w);
  // The 2 x 2 transposed convolution has stride 2, so each cell fills its own 2 x 2 block of the
  // mask and no blocks overlap.
  for (std::size_t r = 0; r < top.h; ++r)
    for (std::size_t c = 0; c < top.w; ++c)
      for (std::size_t dy = 0; dy < 2; ++dy)
        for (std::size_t dx = 0; dx < 2; ++dx) {
          double sum = up_b;
          for (std::size_t ci = 0; ci < top.c; ++ci) sum += top.at(r, c, ci) * up_w[(dy * 2 + dx) * top.c + ci];
          mask[(2 * r + dy) * w + 2 * c + dx] = act(A::Sigmoid, sum);
        }
  return mask;
}

// The pose net's four head outputs (centre, heatmaps, offsets, regression) at
// their stored channel counts.
inline std::vector<T> movenet_heads(const format::Weights& weights, const std::vector<std::uint8_t>& rgb) {
  const Params p{weights};
  const auto PW = [&](const T& x, int i, A a) {
    return pw(x, p(fmt::format("pw{}.w", i)), p(fmt::format("pw{}.b", i)), a);
  };
  const auto DW = [&](const T& x, int i, std::size_t s, A a) {
    return conv(x, p(fmt::format("dw{}.w", i)), p(fmt::format("dw{}.b", i)), 3, s, 0, a);
  };
  // Maps bytes to about -1 to 1: 0 gives -1, and 255 gives 65535 / 32768 - 1, just under 1.
  T x = conv(input(rgb, 192, 192, 257.0 / 32768.0, -1.0), p("stem.w"), p("stem.b"), 3, 2, 32, A::Relu6);
  x = PW(DW(x, 0, 1, A::Relu6), 0, A::None);
  // Layer numbers for expand (e), depthwise (d) and project (p), with stride s. res adds the
  // block's input to its output, which needs equal shapes, so it is false wherever the stride is
  // 2.
  struct Block { int e, d, s, p; bool res; };
  const Block blocks[] = {{1, 1, 2, 2, false},   {3, 2, 1, 4, true},    {6, 3, 2, 7, false},   {8, 4, 1, 9, true},
                          {10, 5, 1, 11, true},  {13, 6, 2, 14, false}, {15, 7, 1, 16, true},  {17, 8, 1, 18, true},
                          {19, 9, 1, 20, true},  {22, 10, 1, 23, false}, {24, 11, 1, 25, true}, {26, 12, 1, 27, true},
                          {28, 13, 2, 29, false}, {30, 14, 1, 31, true}, {32, 15, 1, 33, true}, {34, 16, 1, 35, false}};
  std::vector<T> lateral;
  for (const Block& b : blocks) {
    const T t = PW(DW(PW(x, b.e, A::Relu6), b.d, b.s, A::Relu6), b.p, A::None);
    x = b.res ? add(t, x) : t;
    // The numbers 5, 12 and 21 missing from the table are these side layers, taken at 48 x 48, 24
    // x 24 and 12 x 12.
    if (b.p == 4) lateral.push_back(PW(x, 5, A::None));
    if (b.p == 11) lateral.push_back(PW(x, 12, A::None));
    if (b.p == 20) lateral.push_back(PW(x, 21, A::None));
  }
  x = PW(PW(x, 36, A::Relu6), 37, A::None);
  // Goes up from 6 x 6, so the side outputs are used last to first: 12 x 12, 24 x 24, then 48 x
  // 48.
  for (int step = 0; step < 3; ++step)
    x = PW(DW(add(resize2(x), lateral[2 - step]), 17 + step, 1, A::None), 38 + step, A::Relu);
  std::vector<T> heads;
  for (int h = 0; h < 4; ++h) heads.push_back(PW(PW(DW(x, 20 + h, 1, A::None), 41 + 2 * h, A::Relu), 42 + 2 * h, A::None));
  return heads;
}

}  // namespace tinynet::reference
