#pragma once
// Reads a value tree with the same calls as TextSource, so one record engine
// serves both. Errors carry no position.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "json/error.hpp"
#include "json/parse.hpp"
#include "json/source.hpp"

namespace json {

class ValueSource {
 public:
  // `depth` is the nesting already entered around `root` (buffered content
  // read inside a larger document keeps counting towards the limit).
  explicit ValueSource(const Value& root, Rules rules = Rules::Tree, std::size_t depth = 0)
      : current_(&root), rules_(rules), depth_(depth) {}

  Peek peek() const;
  bool take_null() { return true; }
  bool take_bool(bool& out) {
    out = *current_->if_bool();
    return true;
  }
  bool take_number(Number& out) const;
  bool take_string(std::string_view& out) {
    out = *current_->if_string();
    return true;
  }

  bool begin_array() { return enter(); }
  int next_item();
  void end_array() { leave(); }

  bool begin_object() { return enter(); }
  int next_key(std::string_view& key);
  bool colon() {
    current_ = pending_;
    return true;
  }
  void end_object() { leave(); }

  bool begin_keyword(std::string_view& name, bool& has_content);
  bool keyword_content() {
    current_ = pending_;
    return true;
  }
  bool end_keyword() { return true; }
  bool read_unit();

  bool skip() { return true; }
  // A parsed tree is copied as it is. Buffered content is copied as it is
  // only when `options` keep repeats (buffering it again), and otherwise as a
  // value tree holds it: each key once, ascending byte order, last value kept.
  bool capture(Value& out, ParseOptions options = {});
  bool finish() { return true; }

  bool fail(std::string_view message);
  bool fail_invalid_type(std::string_view what);
  // An array form with more items than the record has keys.
  bool fail_too_long(std::size_t keys);
  bool fail_buffered(const Error& error) { return fail(error.message); }
  // Errors of a value tree carry no position: nothing to settle.
  bool close_after_error(Container) { return false; }

  Error take_error() { return std::move(error_); }
  std::size_t depth() const { return depth_; }

 private:
  struct Frame {
    const Value* container;
    std::size_t next;
  };
  bool enter();
  void leave() {
    --depth_;
    --frames_used_;
  }

  const Value* current_;
  const Value* pending_ = nullptr;
  Rules rules_;
  std::size_t depth_;
  std::array<Frame, kNestingLimit> frames_{};
  std::size_t frames_used_ = 0;
  bool failed_ = false;
  Error error_;
};

}  // namespace json
