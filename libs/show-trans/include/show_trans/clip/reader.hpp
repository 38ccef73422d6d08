#pragma once
// Reading pack files: an owned file descriptor and a buffered reader over it.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/owned_fd.hpp"

namespace show_trans::clip {

// The text of a read that reached the end of the file before it was done.
inline constexpr std::string_view kShortRead = "failed to fill whole buffer";

// The system's text for an errno value.
std::string system_error_text(int error);

// Reads a file descriptor from its current position through a buffer of a
// fixed size. Not thread-safe; the descriptor stays the caller's.
class BufferedReader {
 public:
  // `length` is the file's whole length when known: it lets callers compare
  // counts read from the file with what is left before reserving memory.
  BufferedReader(int fd, std::size_t capacity, std::optional<std::uint64_t> length = std::nullopt);

  // Fills `out` completely, or fails with the system's text, or with
  // kShortRead at the end of the file.
  std::expected<void, std::string> read_exact(std::span<std::uint8_t> out);

  // Bytes handed out so far (the logical position from where reading began).
  std::uint64_t position() const { return position_; }
  // Bytes left after position(), when the length is known.
  std::optional<std::uint64_t> remaining() const;

 private:
  // Reads once into `out`; 0 at the end of the file.
  std::expected<std::size_t, std::string> read_some(std::uint8_t* out, std::size_t size);

  int borrowed_fd_;
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t position_ = 0;
  std::optional<std::uint64_t> length_;
};

}  // namespace show_trans::clip
