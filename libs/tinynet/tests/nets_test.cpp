/*
 * Builds weights files in memory from the nets' own tensor tables, loads Selfie and Movenet from
 * them and checks how loading and running behave. Edited tables drive the load errors, zero
 * weights give an output that can be worked out by hand, and seeded random weights make runs
 * comparable bit for bit. The expected values are the net's own results under another condition (a
 * fresh net, one thread) or properties such as scores within 0 to 1, since no trained weights are
 * used. A last test checks split_range by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "kernel_test_support.hpp"
#include "net_test_support.hpp"
#include "tinynet/nets/layers.hpp"
#include "tinynet/nets/movenet.hpp"
#include "tinynet/nets/selfie.hpp"

namespace tinynet::nets {
namespace {

using format::Error;
using format::NamedTensor;
using kernels::Isa;
using kernels::testing_support::panic_text;
using kernels::testing_support::runnable_isas;
using kernels::testing_support::same_bits;
using movenet::Movenet;
using selfie::Selfie;
using testing_support::random_rgb;
using testing_support::random_weights;
using testing_support::weights_file;

// Gives the end iterator for an unknown name, which the callers below erase or dereference
// directly, so the names they pass must be in the net's table.
auto find(std::vector<NamedTensor>& tensors, const std::string& name) {
  return std::ranges::find(tensors, name, &NamedTensor::name);
}

// `edit` breaks a complete list of tensors before it is written, and `error` is what loading the
// result must report. `pose` picks Movenet over Selfie.
struct LoadCase {
  const char* name;
  bool pose;
  std::function<void(std::vector<NamedTensor>&)> edit;
  Error error;
};

TEST(NetLoad, TheFirstFailingTensorInLoadOrderIsReported) {
  const auto zero = [](const TensorSpec&, std::vector<float>&) {};
  const std::vector<LoadCase> cases = {
      {"pointwise 17's bias and later ones missing", false,
       [](auto& t) {
         // Four tensors go missing at once, and the one expected in the error is not the first
         // erased here, so the report has to follow the order of loading.
         for (const char* name : {"conv2d_30.w", "conv2d_17.b", "depthwise_conv2d.w", "conv2d.b"})
           t.erase(find(t, name));
       },
       Error::missing("conv2d_17.b")},
      {"depthwise entry 3 stored 3 x 3", false,
       [](auto& t) {
         auto it = find(t, "depthwise_conv2d_3.w");
         it->dims = {3, 3, 96};
         // The data shrinks with the dims, from 5 * 5 * 96 = 2400 floats to 864, so that the entry
         // agrees with itself and differs only from the table.
         it->data.resize(3 * 3 * 96);
       },
       Error::shape("depthwise_conv2d_3.w", {5, 5, 96}, {3, 3, 96})},
      {"pose layer 44 stored raised", true,
       [](auto& t) {
         auto it = find(t, "pw44.w");
         it->dims = {96, 24};
         // 17 outputs raised to the next multiple of 8 give 24; the added floats are zeros.
         it->data.resize(96 * 24);
       },
       Error::shape("pw44.w", {96, 17}, {96, 24})},
      {"pose centre weights missing", true, [](auto& t) { t.erase(find(t, "center.w")); }, Error::missing("center.w")},
  };
  for (const auto& c : cases) {
    const auto table = c.pose ? movenet::tensor_table() : selfie::tensor_table();
    const std::vector<std::byte> file = weights_file(table, zero, c.edit);
    // The error is read without asking for a value first, so every case has to be one that create
    // refuses.
    const Error error =
        c.pose ? Movenet::create(file, Isa::Scalar, 1).error() : Selfie::create(file, Isa::Scalar).error();
    EXPECT_EQ(error, c.error) << c.name << ": " << error;
  }
  EXPECT_EQ(Selfie::create({}, Isa::Scalar).error(), Error::of(Error::Kind::Truncated));
  EXPECT_EQ(Movenet::create({}, Isa::Scalar, 4).error(), Error::of(Error::Kind::Truncated));
}

TEST(NetLoad, TablesHoldTheNetsTensorCounts) {
  EXPECT_EQ(selfie::tensor_table().size(), 110u);
  EXPECT_EQ(movenet::tensor_table().size(), 149u);
}

TEST(Selfie, ZeroWeightsGiveTheSigmoidOfTheOutputBiasEverywhere) {
  const float bias = 0.75f;
  const std::vector<std::byte> file = weights_file(selfie::tensor_table(), [&](const TensorSpec& spec, auto& data) {
    // With zero weights each sum in the last layer stays at its bias, so every pixel is
    // sigmoid(0.75), about 0.679, whatever the image holds. The tensor is replaced by a single
    // float, as the layer has one output channel.
    if (spec.name == "conv2d_transpose.b") data = {bias};
  });
  for (const Isa isa : runnable_isas()) {
    auto net = Selfie::create(file, isa);
    ASSERT_TRUE(net.has_value());
    for (const auto& [w, h] : {std::pair<std::size_t, std::size_t>{16, 16}, {48, 32}}) {
      // A sigmoid cannot give -1, so a pixel that the run leaves unwritten fails the check.
      std::vector<float> mask(w * h, -1.0f);
      net->run_sized(random_rgb(w * h, 3), w, h, mask);
      EXPECT_TRUE(std::ranges::all_of(mask, [&](float v) { return v == kernels::activate(kernels::Act::Sigmoid, bias); }))
          << w << "x" << h;
      // Holds after the 16x16 run and again after the 48x32 run on the same net: the count neither
      // depends on the size nor adds up over runs.
      EXPECT_EQ(net->arena().allocations(), 89u);
    }
  }
}

TEST(Selfie, RunsAreRepeatableAndASmallerSizeReusesTheArena) {
  const std::vector<std::byte> file = random_weights(selfie::tensor_table(), 11, 1.5f);
  for (const Isa isa : runnable_isas()) {
    auto net = Selfie::create(file, isa);
    auto fresh = Selfie::create(file, isa);
    ASSERT_TRUE(net && fresh);
    std::vector<float> big(512 * 288), first(256 * 144), second(256 * 144), from_fresh(256 * 144);
    const auto rgb = random_rgb(256 * 144, 5);
    // The large run has to come first, so that the smaller ones work in memory that already held
    // other values. Comparing first with second alone would miss leftovers that affect both alike;
    // the fresh net, which never saw the large size, shows those.
    net->run_sized(random_rgb(512 * 288, 4), 512, 288, big);
    net->run_sized(rgb, 256, 144, first);
    net->run_sized(rgb, 256, 144, second);
    fresh->run_sized(rgb, 256, 144, from_fresh);
    EXPECT_TRUE(same_bits(first, second));
    EXPECT_TRUE(same_bits(first, from_fresh));
    EXPECT_TRUE(std::ranges::all_of(first, [](float v) { return v >= 0.0f && v <= 1.0f; }));
  }
}

TEST(Selfie, BlackAndWhiteGiveNoNan) {
  auto net = Selfie::create(random_weights(selfie::tensor_table(), 12, 1.5f), Isa::detect());
  ASSERT_TRUE(net.has_value());
  for (const std::uint8_t level : {0, 255}) {
    std::vector<float> mask(144 * 256);
    net->run_sized(std::vector<std::uint8_t>(144 * 256 * 3, level), 144, 256, mask);
    // Comparisons with NaN are false, so the range check rejects NaN as well.
    EXPECT_TRUE(std::ranges::all_of(mask, [](float v) { return v >= 0.0f && v <= 1.0f; })) << int{level};
  }
}

TEST(Selfie, WrongSizesPanicBeforeAnyMemoryIsTouched) {
  auto net = Selfie::create(random_weights(selfie::tensor_table(), 13, 1.5f), Isa::Scalar);
  ASSERT_TRUE(net.has_value());
  std::vector<float> out(16 * 16);
  const auto rgb = random_rgb(16 * 16, 1);
  // 8 and 24 are not multiples of 16, and 0 is refused although it is one. The buffers fit 16x16
  // only, so getting the size text also shows that the size is checked before the lengths.
  for (const std::size_t width : {8u, 24u, 0u})
    EXPECT_EQ(panic_text([&] { net->run_sized(rgb, width, 16, out); }), fmt::format("net size {}x16", width));
  EXPECT_EQ(panic_text([&] { net->run_sized(rgb, 16, 8, out); }), "net size 16x8");
  // Must stay after the refused sizes and on the same net, since it shows that none of them
  // reached the arena.
  EXPECT_EQ(net->arena().allocations(), 0u);
  EXPECT_NE(panic_text([&] { net->run_sized(std::span(rgb).first(rgb.size() - 1), 16, 16, out); }).find("left == right"),
            std::string::npos);
  EXPECT_NE(panic_text([&] { net->run_sized(rgb, 16, 16, std::span(out).first(255)); }).find("left == right"),
            std::string::npos);
}

// Two threads as the pose worker builds its net, and four.
TEST(Movenet, LayersSplitOverThreadsGiveTheSameBitsAsOne) {
  const std::vector<std::byte> file = random_weights(movenet::tensor_table(), 21, 1.5f);
  const auto rgb = random_rgb(192 * 192, 22);
  for (const Isa isa : runnable_isas()) {
    auto one = Movenet::create(file, isa, 1);
    ASSERT_TRUE(one);
    // The reference is taken anew for each instruction set, because fused and separate rounding
    // may give different bits.
    const movenet::Keypoints a = one->run(rgb);
    for (const std::size_t threads : {2u, 4u}) {
      auto split = Movenet::create(file, isa, threads);
      ASSERT_TRUE(split);
      EXPECT_EQ(split->run(rgb), a) << threads << " threads";
      // A second run catches state that the first left behind in the net or its threads.
      EXPECT_EQ(split->run(rgb), a) << threads << " threads, a second run on the same net";
    }
  }
}

TEST(Movenet, WrongInputLengthsPanic) {
  auto net = Movenet::create(random_weights(movenet::tensor_table(), 23, 1.5f), Isa::Scalar, 1);
  ASSERT_TRUE(net.has_value());
  // One byte below and one above 192 * 192 * 3 = 110,592.
  for (const std::size_t length : {110'591u, 110'593u})
    EXPECT_NE(panic_text([&] { net->run(std::vector<std::uint8_t>(length)); }).find("left == right"),
              std::string::npos)
        << length;
}

TEST(Movenet, BlackAndWhiteGiveNoNan) {
  auto net = Movenet::create(random_weights(movenet::tensor_table(), 24, 1.5f), Isa::detect(), 1);
  ASSERT_TRUE(net.has_value());
  for (const std::uint8_t level : {0, 255})
    for (const movenet::Keypoint& k : net->run(std::vector<std::uint8_t>(192 * 192 * 3, level))) {
      EXPECT_FALSE(std::isnan(k.y) || std::isnan(k.x) || std::isnan(k.score)) << int{level};
      EXPECT_TRUE(k.score >= 0.0f && k.score <= 1.0f);
    }
}

TEST(SplitRange, PartsCoverEveryIndexOnceInWholeMultiples) {
  // The totals include ones that do not divide evenly. With 7 in multiples of 8, a part ending
  // before 7 can only be empty, so a single part takes all 7.
  for (const auto& [total, parts, multiple] : std::vector<std::tuple<std::size_t, std::size_t, std::size_t>>{
           {2304, 4, 8}, {9216, 4, 8}, {36, 4, 8}, {7, 4, 8}, {96, 4, 1}, {6, 4, 1}, {3, 4, 1}, {48, 3, 1}}) {
    std::vector<int> seen(total, 0);
    std::size_t next = 0;
    for (std::size_t part = 0; part < parts; ++part) {
      const Range r = split_range(total, parts, multiple, part);
      // Each part starts where the one before it ended, and parts left without work are empty
      // ranges at the total.
      EXPECT_EQ(r.begin, std::min(next, total));
      if (r.end < total) {
        EXPECT_EQ((r.end - r.begin) % multiple, 0u) << "only the last part is short";
      }
      for (std::size_t i = r.begin; i < r.end; ++i) ++seen[i];
      next = r.end;
    }
    // Also catches a tail that no part reached, which the checks on the beginnings would let
    // through.
    EXPECT_TRUE(std::ranges::all_of(seen, [](int n) { return n == 1; })) << total << " in " << parts;
  }
}

}  // namespace
}  // namespace tinynet::nets
