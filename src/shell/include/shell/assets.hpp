#pragma once
// The front end's files, compiled into the program from ui/ at build time.
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace shell {

struct EmbeddedFile {
  std::string_view path;  // relative to ui/, with "/" separators: "index.html"
  std::span<const unsigned char> bytes;
};

// Every embedded file, in path order.
std::span<const EmbeddedFile> embedded_ui();

// The embedded file at `path` ("index.html"), if there is one.
std::optional<EmbeddedFile> find_embedded_ui(std::string_view path);

// Where the page scheme takes its files from; the embedded table by default.
using PageSource = std::function<std::optional<EmbeddedFile>(std::string_view path)>;

}  // namespace shell
