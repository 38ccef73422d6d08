/*
 * Renders a FormatError as text in two forms: display gives a sentence for people, debug gives the
 * case name with its fields. Both visit the same variant with one handler per case, so a new case
 * needs a handler in each of them.
 */
#include <fmt/format.h>

#include <string_view>

#include "base/text.hpp"
#include "character/format.hpp"

namespace character::format {
namespace {

using E = FormatError;

// Tags are raw bytes taken from the file and need not be text, so they go through to_valid_utf8
// before being put in a message.
std::string tag_text(const Tag& tag) {
  return base::to_valid_utf8({reinterpret_cast<const char*>(tag.data()), tag.size()});
}

// Merges several lambdas into one callable by inheriting from each and exposing all their call
// operators. std::visit then picks the handler by ordinary overload resolution on the error's
// type.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Lets Overloaded{...} deduce its bases from the lambdas, whose types cannot be written out.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

// Every handler must return std::string, as std::visit requires one common result type. That is
// why the fixed messages are wrapped in std::string instead of being left as literals.
std::string FormatError::display() const {
  return std::visit(
      Overloaded{
          [](const E::Truncated& e) { return fmt::format("truncated: {}", e.what); },
          [](const E::BadMagic&) { return std::string("not an GKCH file"); },
          [](const E::BadVersion& e) { return fmt::format("unsupported version {}", e.version); },
          [](const E::BadBoneCount& e) { return fmt::format("bone count {} outside 1..=255", e.count); },
          [](const E::MissingSection& e) { return fmt::format("missing section {}", e.tag); },
          [](const E::DuplicateSection& e) { return fmt::format("duplicate section {}", tag_text(e.tag)); },
          [](const E::SectionLength& e) {
            // The found size is printed before the expected one, the reverse of debug. With
            // expected 40 and found 44 for SKEL this reads "section SKEL is 44 bytes, expected
            // 40".
            return fmt::format("section {} is {} bytes, expected {}", tag_text(e.tag), e.found, e.expected);
          },
          [](const E::BadPadding& e) { return fmt::format("section {} padding not zero", tag_text(e.tag)); },
          [](const E::TrailingBytes& e) { return fmt::format("{} bytes after the last section", e.count); },
          [](const E::SectionCount& e) { return fmt::format("header says {} sections, found {}", e.header, e.found); },
          [](const E::FlagMismatch& e) { return fmt::format("flags disagree with sections: {}", e.section); },
          [](const E::BadBounds&) { return std::string("bounds not finite or min > max"); },
          [](const E::BadName&) { return std::string("name not ASCII or empty"); },
          [](const E::BadParent& e) { return fmt::format("bone {} has parent {}", e.bone, e.parent); },
          [](const E::BadBone& e) { return fmt::format("bone {} has a bad head, rotation or length", e.bone); },
          [](const E::BadJoint& e) { return fmt::format("point {} uses joint {}", e.point, e.joint); },
          [](const E::BadWeights& e) {
            // One message covers the three rules that weights_ok checks in the reader.
            return fmt::format("point {} weights not 255, descending, unused zero", e.point);
          },
          [](const E::ShapeCount& e) { return fmt::format("header has {} shapes, SHAP has {}", e.header, e.section); },
          [](const E::BadShape& e) { return fmt::format("shape {}: {}", e.shape, e.reason); },
          [](const E::BadMeta&) { return std::string("META is not UTF-8"); },
      },
      value);
}

// Single-value cases print as Name(value) and cases with several values as Name { field: value }.
// Text values are quoted, numbers are not.
std::string FormatError::debug() const {
  // Handlers that print text capture this helper by reference, which is fine because the visit
  // ends before debug returns.
  const auto quoted = [](std::string_view text) { return fmt::format("\"{}\"", text); };
  return std::visit(
      Overloaded{
          [&](const E::Truncated& e) { return fmt::format("Truncated({})", quoted(e.what)); },
          [](const E::BadMagic&) { return std::string("BadMagic"); },
          [](const E::BadVersion& e) { return fmt::format("BadVersion({})", e.version); },
          [](const E::BadBoneCount& e) { return fmt::format("BadBoneCount({})", e.count); },
          [&](const E::MissingSection& e) { return fmt::format("MissingSection({})", quoted(e.tag)); },
          [&](const E::DuplicateSection& e) { return fmt::format("DuplicateSection({})", quoted(tag_text(e.tag))); },
          [&](const E::SectionLength& e) {
            // Doubled braces are fmt's escape for a literal brace. The result looks like
            // SectionLength { tag: "SKEL", expected: 40, found: 44 }.
            return fmt::format("SectionLength {{ tag: {}, expected: {}, found: {} }}", quoted(tag_text(e.tag)),
                               e.expected, e.found);
          },
          [&](const E::BadPadding& e) { return fmt::format("BadPadding({})", quoted(tag_text(e.tag))); },
          [](const E::TrailingBytes& e) { return fmt::format("TrailingBytes({})", e.count); },
          [](const E::SectionCount& e) {
            // Header 5 with 4 sections walked gives SectionCount { header: 5, found: 4 }.
            return fmt::format("SectionCount {{ header: {}, found: {} }}", e.header, e.found);
          },
          [&](const E::FlagMismatch& e) { return fmt::format("FlagMismatch({})", quoted(e.section)); },
          [](const E::BadBounds&) { return std::string("BadBounds"); },
          [](const E::BadName&) { return std::string("BadName"); },
          [](const E::BadParent& e) { return fmt::format("BadParent {{ bone: {}, parent: {} }}", e.bone, e.parent); },
          [](const E::BadBone& e) { return fmt::format("BadBone({})", e.bone); },
          [](const E::BadJoint& e) { return fmt::format("BadJoint {{ point: {}, joint: {} }}", e.point, e.joint); },
          [](const E::BadWeights& e) { return fmt::format("BadWeights({})", e.point); },
          [](const E::ShapeCount& e) {
            // Here section is the count stored inside SHAP, not the number of a section.
            return fmt::format("ShapeCount {{ header: {}, section: {} }}", e.header, e.section);
          },
          [&](const E::BadShape& e) {
            // The shape is its zero-based position in SHAP, and the reason is quoted because it is
            // free text.
            return fmt::format("BadShape {{ shape: {}, reason: {} }}", e.shape, quoted(e.reason));
          },
          [](const E::BadMeta&) { return std::string("BadMeta"); },
      },
      value);
}

}  // namespace character::format
