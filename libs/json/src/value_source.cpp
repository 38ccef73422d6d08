#include "json/value_source.hpp"

namespace json {
namespace {

Value sorted_copy(const Value& v) {
  if (const Array* items = v.if_array()) {
    Array copy;
    copy.reserve(items->size());
    for (const Value& item : *items) copy.push_back(sorted_copy(item));
    return Value(std::move(copy));
  }
  if (const Object* object = v.if_object()) {
    Members members;
    members.reserve(object->size());
    for (const Member& m : *object) members.push_back(Member{m.key, sorted_copy(m.value)});
    Object sorted(KeyOrder::Ascending);
    sorted.adopt(std::move(members), true);
    return Value(std::move(sorted));
  }
  return v;
}

}  // namespace

bool ValueSource::capture(Value& out, ParseOptions options) {
  const bool as_tree = rules_ == Rules::Buffer && options.duplicates != DuplicateKeys::Keep;
  out = as_tree ? sorted_copy(*current_) : *current_;
  return true;
}

Peek ValueSource::peek() const {
  switch (current_->kind()) {
    case Kind::Null: return Peek::Null;
    case Kind::Bool: return *current_->if_bool() ? Peek::True : Peek::False;
    case Kind::Unsigned:
    case Kind::Signed:
    case Kind::Float: return Peek::Number;
    case Kind::String: return Peek::String;
    case Kind::Array: return Peek::Array;
    case Kind::Object: return Peek::Object;
  }
  return Peek::Bad;
}

bool ValueSource::take_number(Number& out) const {
  out.kind = current_->kind();
  if (const auto* u = current_->if_unsigned()) out.u = *u;
  if (const auto* i = current_->if_signed()) out.i = *i;
  if (const auto* d = current_->if_float()) out.d = *d;
  return true;
}

bool ValueSource::enter() {
  if (depth_ + 1 >= kNestingLimit || frames_used_ == frames_.size()) return fail("recursion limit exceeded");
  ++depth_;
  frames_[frames_used_++] = Frame{current_, 0};
  return true;
}

int ValueSource::next_item() {
  Frame& frame = frames_[frames_used_ - 1];
  const Array& items = *frame.container->if_array();
  if (frame.next == items.size()) return 0;
  current_ = &items[frame.next++];
  return 1;
}

int ValueSource::next_key(std::string_view& key) {
  Frame& frame = frames_[frames_used_ - 1];
  const Object& object = *frame.container->if_object();
  if (frame.next == object.size()) return 0;
  const Member& member = object[frame.next++];
  key = member.key;
  pending_ = &member.value;
  return 1;
}

bool ValueSource::begin_keyword(std::string_view& name, bool& has_content) {
  if (const String* s = current_->if_string()) {
    name = *s;
    has_content = false;
    return true;
  }
  if (const Object* object = current_->if_object()) {
    if (object->size() != 1) return fail(invalid_value("map", "map with a single key"));
    name = (*object)[0].key;
    pending_ = &(*object)[0].value;
    has_content = true;
    return true;
  }
  return fail_invalid_type("string or map");
}

bool ValueSource::read_unit() {
  if (current_->is_null()) return true;
  if (rules_ == Rules::Buffer && current_->is_object() && current_->if_object()->empty()) return true;
  return fail_invalid_type("unit");
}

bool ValueSource::fail(std::string_view message) {
  if (failed_) return false;
  failed_ = true;
  error_.message = std::string(message);
  return false;
}

bool ValueSource::fail_invalid_type(std::string_view what) { return fail(invalid_type(describe(*current_), what)); }

bool ValueSource::fail_too_long(std::size_t keys) {
  const std::size_t length = frames_[frames_used_ - 1].container->if_array()->size();
  return fail(invalid_length(length, rules_ == Rules::Tree ? std::string("fewer elements in array") : elements_in_sequence(keys)));
}

}  // namespace json
