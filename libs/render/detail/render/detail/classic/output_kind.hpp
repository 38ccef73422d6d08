#pragma once
// The kinds of output pass: the scene images written into the target, and
// clip layers blended over them.

namespace render::classic {

// A clip layer's blend, written "over", "add", "screen" in scene documents.
enum class ClipBlend { Over, Add, Screen };

struct OutKind {
  enum class Tag { Present, PresentAdd, Clip, PresentMix };
  Tag tag = Tag::Present;
  ClipBlend blend = ClipBlend::Over;  // read for Clip only

  static constexpr OutKind present() { return {Tag::Present}; }
  static constexpr OutKind present_add() { return {Tag::PresentAdd}; }
  static constexpr OutKind present_mix() { return {Tag::PresentMix}; }
  static constexpr OutKind clip(ClipBlend blend) { return {Tag::Clip, blend}; }

  constexpr bool operator==(const OutKind& other) const {
    return tag == other.tag && (tag != Tag::Clip || blend == other.blend);
  }
};

}  // namespace render::classic
