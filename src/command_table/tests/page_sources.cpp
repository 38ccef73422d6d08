/*
 * Finds the command and event names that page scripts use and the string literals in C++ sources,
 * without a full parser for either. For scripts, `ScriptLexer` cuts the text into tokens,
 * `page_names` picks calls and listens out of short token patterns, and `names_outside_proxies`
 * turns those into fault messages for files that are no proxy. `cpp_strings` stands apart and
 * scans its text directly. Places are written "file:line", and the fault check relies on that form
 * to match a text with the call it belongs to.
 */
#include "page_sources.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace router::page_sources {
namespace {

bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool name_char(char c) { return name_start(c) || std::isdigit(static_cast<unsigned char>(c)); }

// Numbers, regular expressions and finished templates also become Name tokens; Text is kept for
// quoted strings, the only kind `page_names` accepts as a command or event name.
struct Token {
  enum class Kind { Name, Text, Punct } kind;
  std::string value;
  int line;
};

// After these words an expression starts, so a "/" begins a regular expression.
constexpr std::array<std::string_view, 13> kBeforeExpression = {
    "return", "typeof", "case", "do", "else", "in", "of", "new", "delete", "void", "throw", "yield", "await"};

// Holds only a view of the script, so the script must outlive the lexer; the tokens own their
// strings.
class ScriptLexer {
 public:
  explicit ScriptLexer(std::string_view text) : s_(text) {}

  // Moves the result out, so a lexer serves for one call.
  std::vector<Token> tokens() {
    while (at_ < s_.size()) step();
    return std::move(out_);
  }

 private:
  char peek(std::size_t ahead = 0) const { return at_ + ahead < s_.size() ? s_[at_ + ahead] : '\0'; }

  // Characters are passed one at a time through here, even inside comments, because this is where
  // lines are counted.
  void advance() {
    if (s_[at_] == '\n') ++line_;
    ++at_;
  }

  // A quoted text's content, escapes left as written; stops at the closing quote.
  std::string quoted(char quote) {
    std::string value;
    advance();
    while (at_ < s_.size() && s_[at_] != quote) {
      // Takes the backslash together with the next character, so an escaped quote does not end the
      // text.
      if (s_[at_] == '\\' && at_ + 1 < s_.size()) {
        value += s_[at_];
        advance();
      }
      value += s_[at_];
      advance();
    }
    if (at_ < s_.size()) advance();
    return value;
  }

  // Decides by the previous token whether "/" divides. In `split(/x/)` it follows "(" and starts
  // an expression; in `x / 2` it follows a name and divides, as it does after a closing bracket.
  bool regex_may_start() const {
    if (out_.empty()) return true;
    const Token& last = out_.back();
    if (last.kind == Token::Kind::Punct) return last.value != ")" && last.value != "]" && last.value != "}";
    if (last.kind == Token::Kind::Text) return false;
    for (std::string_view word : kBeforeExpression)
      if (last.value == word) return true;
    return false;
  }

  void skip_regex() {
    // Inside brackets a "/" is an ordinary character: in `/["'/]/` only the last slash ends the
    // expression.
    bool in_class = false;
    advance();
    while (at_ < s_.size() && s_[at_] != '\n') {
      const char c = s_[at_];
      if (c == '\\') {
        advance();
      } else if (c == '[') {
        in_class = true;
      } else if (c == ']') {
        in_class = false;
      } else if (c == '/' && !in_class) {
        advance();
        break;
      }
      advance();
    }
    while (at_ < s_.size() && name_char(s_[at_])) advance();
    // Stands in as a Name so that a "/" right after the expression is read as division.
    out_.push_back({Token::Kind::Name, "regex", line_});
  }

  // Template text up to its end or to the start of an expression in it.
  void template_text() {
    while (at_ < s_.size()) {
      const char c = s_[at_];
      if (c == '\\') {
        advance();
        if (at_ < s_.size()) advance();
      } else if (c == '`') {
        advance();
        // Being a Name and not a Text, a template as first argument is not recorded as a command
        // or event.
        out_.push_back({Token::Kind::Name, "template", line_});
        return;
      } else if (c == '$' && peek(1) == '{') {
        advance();
        advance();
        // The "${" itself is not counted in `braces_`. In `${ {a:1}.a }` from depth 0, 0 is saved,
        // the inner braces go to 1 and back, and the next "}" finds depth 0 again and ends the
        // expression.
        templates_.push_back(braces_);
        out_.push_back({Token::Kind::Punct, "(", line_});
        return;
      } else {
        advance();
      }
    }
  }

  // Consumes at least one character per call, which lets the loop in `tokens()` end. Comments are
  // tested before regular expressions, since both begin with "/".
  void step() {
    const char c = s_[at_];
    if (std::isspace(static_cast<unsigned char>(c))) return advance();
    if (c == '/' && peek(1) == '/') {
      while (at_ < s_.size() && s_[at_] != '\n') advance();
      return;
    }
    if (c == '/' && peek(1) == '*') {
      const auto end = s_.find("*/", at_ + 2);
      while (at_ < s_.size() && at_ < (end == std::string_view::npos ? s_.size() : end + 2)) advance();
      return;
    }
    if (c == '"' || c == '\'') {
      // Taken before `quoted` runs, because a text that spans lines moves `line_` on; the place
      // reported is where the text opens.
      const int line = line_;
      out_.push_back({Token::Kind::Text, quoted(c), line});
      return;
    }
    if (c == '`') {
      advance();
      return template_text();
    }
    if (c == '/' && regex_may_start()) return skip_regex();
    if (name_char(c)) {
      const std::size_t from = at_;
      while (at_ < s_.size() && name_char(s_[at_])) advance();
      out_.push_back({Token::Kind::Name, std::string(s_.substr(from, at_ - from)), line_});
      return;
    }
    if (c == '{') ++braces_;
    if (c == '}') {
      if (!templates_.empty() && templates_.back() == braces_) {
        templates_.pop_back();
        advance();
        out_.push_back({Token::Kind::Punct, ")", line_});
        return template_text();
      }
      --braces_;
    }
    out_.push_back({Token::Kind::Punct, std::string(1, c), line_});
    advance();
  }

  std::string_view s_;
  std::size_t at_ = 0;
  int line_ = 1;
  int braces_ = 0;
  std::vector<int> templates_;  // the brace depth at which each open template expression began
  std::vector<Token> out_;
};

constexpr std::array<std::string_view, 5> kCalls = {"call", "invoke", "stream", "pollFrames", "streamFrames"};
constexpr std::array<std::string_view, 2> kListens = {"listen", "on"};

bool one_of(std::string_view name, auto& names) {
  for (std::string_view each : names)
    if (each == name) return true;
  return false;
}

}  // namespace

PageUses page_names(std::string_view script, std::string_view file) {
  PageUses uses;
  const std::vector<Token> tokens = ScriptLexer(script).tokens();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    // Matches `id: "..."`, whose text is left out of `texts`: an element may share its id with an
    // event.
    const bool element_id = i >= 2 && tokens[i - 1].kind == Token::Kind::Punct && tokens[i - 1].value == ":" &&
                            tokens[i - 2].kind == Token::Kind::Name && tokens[i - 2].value == "id";
    if (token.kind == Token::Kind::Text && !element_id)
      uses.texts.push_back({token.value, std::string(file) + ":" + std::to_string(token.line)});
    if (token.kind != Token::Kind::Name || i + 2 >= tokens.size()) continue;
    if (tokens[i + 1].kind != Token::Kind::Punct || tokens[i + 1].value != "(" ||
        tokens[i + 2].kind != Token::Kind::Text)
      continue;
    const Use use{tokens[i + 2].value, std::string(file) + ":" + std::to_string(tokens[i + 2].line)};
    if (one_of(token.value, kCalls))
      uses.commands.push_back(use);
    else if (one_of(token.value, kListens))
      uses.events.push_back(use);
  }
  return uses;
}

bool is_proxy(std::string_view file) {
  // Without a slash `rfind` gives npos, and adding 1 wraps to 0, so the whole string is the name.
  const std::string_view name = file.substr(file.rfind('/') + 1);
  return name == "proxy.js" || name.ends_with("_proxy.js");
}

// Calls and listens are reported whatever they name; a mere text is reported only if it is in
// `names`.
std::vector<std::string> names_outside_proxies(const PageUses& uses, std::string_view file,
                                               const std::set<std::string>& names) {
  std::vector<std::string> faults;
  if (is_proxy(file)) return faults;
  const std::string advice = ": name it only in the proxy of this part of the pages (proxy.js, or <page>_proxy.js "
                             "beside a page of one file) and call that proxy's function";
  for (const Use& use : uses.commands)
    faults.push_back(use.where + " calls \"" + use.name + "\" outside a proxy" + advice);
  for (const Use& use : uses.events)
    faults.push_back(use.where + " listens to \"" + use.name + "\" outside a proxy" + advice);
  // A name handed on to a helper, or kept in a table, is named all the same.
  const auto same = [](const Use& use) {
    return [&use](const Use& other) { return other.where == use.where && other.name == use.name; };
  };
  // The argument of a call is in `texts` too, so it is skipped here to avoid reporting it twice.
  for (const Use& use : uses.texts) {
    const bool in_a_call =
        std::ranges::any_of(uses.commands, same(use)) || std::ranges::any_of(uses.events, same(use));
    if (names.contains(use.name) && !in_a_call)
      faults.push_back(use.where + " spells \"" + use.name + "\" outside a proxy" + advice);
  }
  return faults;
}

// Comments and character literals are stepped over, so a quote inside them opens no string.
// Contents are returned as spelled in the source, with escapes not decoded, and duplicates merge
// in the set.
std::set<std::string> cpp_strings(std::string_view s) {
  std::set<std::string> texts;
  std::size_t at = 0;
  while (at < s.size()) {
    const char c = s[at];
    if (c == '/' && at + 1 < s.size() && s[at + 1] == '/') {
      at = s.find('\n', at);
      if (at == std::string_view::npos) break;
    } else if (c == '/' && at + 1 < s.size() && s[at + 1] == '*') {
      at = s.find("*/", at + 2);
      if (at == std::string_view::npos) break;
      at += 2;
    } else if (c == '"' && at > 0 && s[at - 1] == 'R' &&
               (at < 2 || !name_char(s[at - 2]) || s[at - 2] == '8' || s[at - 2] == 'u' || s[at - 2] == 'U' ||
                s[at - 2] == 'L')) {
      const std::size_t open = s.find('(', at);
      if (open == std::string_view::npos) break;
      // A raw string ends only at its own delimiter: for one opened with `R"js(` this is `)js"`,
      // so plain quotes inside it are content.
      const std::string close = ")" + std::string(s.substr(at + 1, open - at - 1)) + "\"";
      const std::size_t end = s.find(close, open);
      if (end == std::string_view::npos) break;
      texts.emplace(s.substr(open + 1, end - open - 1));
      at = end + close.size();
    } else if (c == '"') {
      std::string value;
      for (++at; at < s.size() && s[at] != '"' && s[at] != '\n'; ++at) {
        if (s[at] == '\\' && at + 1 < s.size()) value += s[at++];
        value += s[at];
      }
      texts.insert(std::move(value));
      ++at;
    } else if (c == '\'' && (at == 0 || !std::isalnum(static_cast<unsigned char>(s[at - 1])))) {
      // A character; a quote after a digit or letter separates digits (1'000).
      for (++at; at < s.size() && s[at] != '\'' && s[at] != '\n'; ++at)
        if (s[at] == '\\') ++at;
      ++at;
    } else {
      ++at;
    }
  }
  return texts;
}

}  // namespace router::page_sources
