// Roles are compared byte for byte: a role text is the author's exact word.
#include "render/detail/cine/elements/pose_roles.hpp"

#include <string_view>
#include <variant>

namespace render::cine::elements::pose {

// Gives a value only for a Model whose role text is one of the five known words. Every other
// element, and a model with no role or an unknown one such as "DJ", gives nullopt, which leaves
// the choice to role_list.
std::optional<std::uint8_t> role(const core::scene::Element& element) {
  const auto* model = std::get_if<core::scene::Model>(&element);
  if (!model || !model->role) return std::nullopt;
  const std::string_view text = *model->role;
  if (text == "dj") return kDj;
  if (text == "word" || text == "words" || text == "sigil") return kWords;
  if (text == "world") return kWorld;
  return std::nullopt;
}

// Picks the model that plays the dj when no element claims that role. The first model with a face
// wins over an earlier one without: a plain model at 0 and a faced one at 2 give 2. Without any
// model the result is empty.
std::optional<std::size_t> default_dj(std::span<const core::scene::Element> elements) {
  std::optional<std::size_t> first_model, first_face;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // An explicit dj anywhere cancels the default, so the scan has to reach the last element even
    // after a face is found.
    if (role(elements[i]) == kDj) return std::nullopt;
    const auto* model = std::get_if<core::scene::Model>(&elements[i]);
    if (!model) continue;
    if (!first_model) first_model = i;
    if (!first_face && model->face) first_face = i;
  }
  return first_face ? first_face : first_model;
}

// Gives one role per element at the same index, so an element index can be used directly on the
// result.
std::vector<std::uint8_t> role_list(std::span<const core::scene::Element> elements, std::optional<std::size_t> dj) {
  std::vector<std::uint8_t> roles;
  roles.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const core::scene::Element& element = elements[i];
    // An element's own role is tested first, so it wins even at the index passed as dj.
    if (const auto own = role(element)) roles.push_back(*own);
    else if (dj == i) roles.push_back(kDj);
    else if (std::holds_alternative<core::visuals::Light>(element)) roles.push_back(kLight);
    else if (std::holds_alternative<core::text::Text>(element) || std::holds_alternative<core::flyers::Flyers>(element))
      roles.push_back(kWords);
    else roles.push_back(kWorld);
  }
  return roles;
}

namespace {

template <class Kind>
std::optional<std::size_t> next_of(std::span<const core::scene::Element> elements, std::size_t& cursor) {
  while (cursor < elements.size()) {
    // The cursor moves past the element before the test, so the next call goes on behind the last
    // match and no element is returned twice.
    const std::size_t i = cursor++;
    if (std::holds_alternative<Kind>(elements[i])) return i;
  }
  return std::nullopt;
}

}  // namespace

// Pairs items with elements by order alone: the nth field item gets the nth Field, the nth other
// item the nth Model. Both lists must therefore keep the same order within each kind.
std::vector<ModelRow> model_rows(std::span<const prep::ModelItem> items,
                                 std::span<const core::scene::Element> elements) {
  std::vector<ModelRow> rows;
  rows.reserve(items.size());
  std::size_t field_cursor = 0, model_cursor = 0;
  for (const prep::ModelItem& item : items) {
    const auto* field = std::get_if<prep::FieldSource>(&item.source);
    // An item without a FieldSource must have a model, because the pointer is used without a test.
    const core::scene::Transform& transform = field ? field->field.transform : item.model()->transform;
    const auto found = field ? next_of<core::scene::Field>(elements, field_cursor)
                             : next_of<core::scene::Model>(elements, model_cursor);
    // Element 0 is also stored when nothing matched, so found must be tested before the index is
    // used.
    rows.push_back({found.has_value(), found.value_or(0), transform.position, transform.scale});
  }
  return rows;
}

std::vector<std::uint8_t> piece_word_roles(std::span<const PieceWord> words, std::size_t model_words,
                                           std::span<const ModelRow> rows, std::span<const std::uint8_t> roles) {
  std::vector<std::uint8_t> out;
  out.reserve(words.size());
  // Words with a negative owner repeat the role of the word before them; ahead of the first owned
  // word that is kWorld.
  std::uint8_t carried = kWorld;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i >= model_words) {
      out.push_back(kWords);
      continue;
    }
    if (words[i].owner < 0) {
      out.push_back(carried);
      continue;
    }
    const auto owner = static_cast<std::uint64_t>(words[i].owner);
    // The order of the tests matters: the row is read only once the owner is in range, and its
    // element only counts if found is set.
    const bool known = owner < rows.size() && rows[owner].found && rows[owner].element < roles.size();
    // An unknown owner also resets the carried role, so ownerless words after it become kWorld
    // too.
    carried = known ? roles[rows[owner].element] : kWorld;
    out.push_back(carried);
  }
  return out;
}

}  // namespace render::cine::elements::pose
