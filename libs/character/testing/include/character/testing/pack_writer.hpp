/*
 * Builds dance packs in memory. pack_file fills a PackFile with consistent tables, and its bytes
 * method writes them in a fixed order with no padding or section tags. Readers can locate a table
 * only from the counts before it, so table lengths must agree with the header unless a test wants
 * a mismatch. Root and rotation channels pass through delta_code first, as the writer stores them
 * unchanged.
 */
#pragma once
// Writes dance pack files for the tests. Header counts left unset follow
// the tables; channels hold raw deltas as stored (delta_code gives the raw
// deltas of intended sample values).
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "character/testing/bytes.hpp"

namespace character::testing {

struct PackTake {
  std::uint8_t tempo_class = 1;
  std::string name = "take";
  std::uint32_t frames = 0;
  std::uint32_t beats = 0;
  std::uint16_t beat_ms = 500;
};

using Channels = std::array<std::vector<std::int16_t>, 3>;

// The optional counts override the header alone; the tables are written at whatever length they
// have.
struct PackFile {
  std::string magic = "GKDL";
  std::uint16_t version = 1;
  std::uint16_t bones = 2;
  std::optional<std::uint16_t> take_count;
  std::uint16_t edges_per_node = 1;
  std::optional<std::uint32_t> beat_count, frame_count;
  float rate = 30;
  float hip_height = 1;
  std::uint8_t exponent = 0;

  std::vector<std::uint8_t> animated;
  std::vector<std::array<std::int16_t, 4>> default_pose;  // one per bone
  std::vector<std::int16_t> sine = std::vector<std::int16_t>(1024);
  std::vector<PackTake> takes;
  std::vector<float> beat_frame;
  std::vector<std::uint8_t> energy;
  std::vector<std::int16_t> side, forward, facing;
  std::vector<std::uint16_t> turn;
  std::vector<std::uint16_t> targets;
  std::vector<std::uint8_t> weights;
  std::vector<std::uint8_t> contacts;
  Channels root;
  std::vector<Channels> rotations;  // one per animated entry
  Bytes trailing;

  // A set beat_count replaces the sum, also for callers that size tables from this value.
  std::uint32_t beats() const {
    std::uint32_t sum = 0;
    for (const PackTake& t : takes) sum += t.beats;
    return beat_count.value_or(sum);
  }
  std::uint32_t frames() const {
    std::uint32_t sum = 0;
    for (const PackTake& t : takes) sum += t.frames;
    return frame_count.value_or(sum);
  }

  // With a four-letter magic this is 29 bytes, so what follows is not aligned.
  Bytes header() const {
    Bytes out;
    put_text(out, magic);
    put(out, version, bones, take_count.value_or(static_cast<std::uint16_t>(takes.size())), edges_per_node, beats(),
        frames(), rate, hip_height, exponent);
    return out;
  }

  // Everything up to and including the beat table.
  Bytes through_beats() const {
    Bytes out = header();
    put(out, static_cast<std::uint16_t>(animated.size()));
    for (std::uint8_t b : animated) put(out, b);
    for (const auto& q : default_pose) put(out, q[0], q[1], q[2], q[3]);
    for (std::int16_t s : sine) put(out, s);
    for (const PackTake& t : takes) {
      put(out, t.tempo_class, static_cast<std::uint8_t>(t.name.size()));
      put_text(out, t.name);
      put(out, t.frames, t.beats, t.beat_ms);
    }
    // Each table is written whole before the next, and turn comes before facing, unlike the order
    // of the members.
    for (float v : beat_frame) put(out, v);
    for (auto v : energy) put(out, v);
    for (auto v : side) put(out, v);
    for (auto v : forward) put(out, v);
    for (auto v : turn) put(out, v);
    for (auto v : facing) put(out, v);
    return out;
  }

  Bytes bytes() const {
    Bytes out = through_beats();
    for (auto v : targets) put(out, v);
    for (auto v : weights) put(out, v);
    for (auto v : contacts) put(out, v);
    // Each channel is split into its own low and high byte planes, so x is complete before y
    // begins.
    for (const auto& channel : root) put_planes(out, channel);
    for (const Channels& track : rotations)
      for (const auto& channel : track) put_planes(out, channel);
    put_bytes(out, trailing);
    return out;
  }

  // Gives delta_code the take lengths at which its prediction restarts.
  std::vector<std::uint32_t> take_frames() const {
    std::vector<std::uint32_t> out;
    for (const PackTake& t : takes) out.push_back(t.frames);
    return out;
  }
};

// The raw deltas that decode to `values`, predicting each sample from the two
// before it within its take.
inline std::vector<std::int16_t> delta_code(const std::vector<std::int16_t>& values,
                                            const std::vector<std::uint32_t>& take_frames) {
  std::vector<std::int16_t> raw;
  std::size_t i = 0;
  for (std::uint32_t frames : take_frames) {
    // Starting from zero in each take lets a take be decoded without the ones before it.
    std::uint16_t before = 0, last = 0;
    for (std::uint32_t k = 0; k < frames; ++k, ++i) {
      const auto v = static_cast<std::uint16_t>(values[i]);
      // The prediction continues the line through the last two samples, 2 * last - before. Values
      // 900, 900, 900 store 900, -900, 0. The difference wraps modulo 65536, so a decoder using
      // the same 16-bit wrap gets every value back.
      raw.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(v - 2 * last + before)));
      before = last;
      last = v;
    }
  }
  return raw;
}

// A valid pack on `bones` bones with one take per entry of `takes` (frames,
// beats), K edges per node, and the listed bones animated: beats evenly
// spread over each take, every node linked to the next ones, contacts
// alternating, a root moving forward and tracks turning about y.
inline PackFile pack_file(std::uint16_t bones, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& takes,
                          std::uint16_t edges_per_node, std::vector<std::uint8_t> animated) {
  PackFile pack;
  pack.bones = bones;
  pack.edges_per_node = edges_per_node;
  pack.animated = std::move(animated);
  for (std::uint16_t b = 0; b < bones; ++b)
    pack.default_pose.push_back({static_cast<std::int16_t>(b * 100), 0, 0, 32000});
  // One full turn in 1024 steps with an amplitude of 16384, so entry 256 is 16384 and entry 768 is
  // -16384.
  for (std::size_t h = 0; h < 1024; ++h)
    pack.sine[h] = static_cast<std::int16_t>(std::lround(16384 * std::sin(2 * 3.14159265358979 * h / 1024)));
  for (std::size_t t = 0; t < takes.size(); ++t) {
    const auto [frames, beats] = takes[t];
    pack.takes.push_back({static_cast<std::uint8_t>(t % 5), "take " + std::to_string(t), frames, beats, 480});
    for (std::uint32_t i = 0; i < beats; ++i) {
      // Dividing by beats rather than beats - 1 keeps the last beat short of the final frame. With
      // 3000 frames and 120 beats, beat 60 falls on 1499.5.
      pack.beat_frame.push_back(static_cast<float>(frames - 1) * static_cast<float>(i) / static_cast<float>(beats));
      // Wraps past 255: beat 37 gives 259, stored as 3.
      pack.energy.push_back(static_cast<std::uint8_t>(i * 7));
      pack.side.push_back(static_cast<std::int16_t>(i) - 5);
      pack.forward.push_back(static_cast<std::int16_t>(i * 3));
      pack.turn.push_back(static_cast<std::uint16_t>(i * 11 % 1024));
      pack.facing.push_back(static_cast<std::int16_t>(i * 1000));
    }
  }
  // Every beat has two nodes. Targets are 16-bit, which limits how many beats a pack can have.
  const std::uint32_t nodes = 2 * pack.beats();
  for (std::uint32_t n = 0; n < nodes * edges_per_node; ++n) {
    // Edge k of a node leads k + 1 nodes ahead, wrapping at the end. With 8 nodes and 2 edges
    // each, node 7 links to 0 and 1. With no nodes the loop does not run, so the remainder is
    // never taken by zero.
    pack.targets.push_back(static_cast<std::uint16_t>((n / edges_per_node + 1 + n % edges_per_node) % nodes));
    // The first edge of each node gets weight 10 and the others 255, so edges can be told apart.
    pack.weights.push_back(static_cast<std::uint8_t>(n % edges_per_node == 0 ? 10 : 255));
  }
  const std::uint32_t frames = pack.frames();
  std::vector<std::int16_t> x(frames), y(frames), z(frames);
  for (std::uint32_t f = 0; f < frames; ++f) {
    pack.contacts.push_back(static_cast<std::uint8_t>(f % 4));
    x[f] = static_cast<std::int16_t>(f % 300);
    y[f] = 900;
    // The cast to int comes before the minus, as negating the unsigned remainder would wrap.
    z[f] = static_cast<std::int16_t>(-static_cast<int>(f % 500));
  }
  pack.root = {delta_code(x, pack.take_frames()), delta_code(y, pack.take_frames()), delta_code(z, pack.take_frames())};
  for (std::size_t a = 0; a < pack.animated.size(); ++a) {
    std::vector<std::int16_t> turn(frames), zero(frames);
    // The bone-dependent start gives neighbouring tracks different values, and the remainder keeps
    // them within 16 bits.
    for (std::uint32_t f = 0; f < frames; ++f) turn[f] = static_cast<std::int16_t>((f * 97 + a * 1000) % 20000);
    pack.rotations.push_back({delta_code(zero, pack.take_frames()), delta_code(turn, pack.take_frames()),
                              delta_code(zero, pack.take_frames())});
  }
  return pack;
}

}  // namespace character::testing
