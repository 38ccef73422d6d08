#include "json/tree_allocator.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

namespace json {
namespace detail {
namespace {

// Every piece of storage starts with a header naming the arena it came from
// (none for the heap), so that any thread can free it.
constexpr std::size_t kHeader = kTreeAlignment;
static_assert(sizeof(Arena*) <= kHeader);

constexpr std::size_t round_up(std::size_t bytes) { return (bytes + kTreeAlignment - 1) & ~(kTreeAlignment - 1); }

Arena* owner_of(const void* storage) { return *reinterpret_cast<Arena* const*>(static_cast<const char*>(storage) - kHeader); }

thread_local TreeArena* current_arena = nullptr;

}  // namespace

class Arena {
 public:
  explicit Arena(std::size_t first_block_bytes)
      : next_block_bytes_(std::clamp(round_up(first_block_bytes), kSmallestBlock, kLargestBlock)) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  void* allocate(std::size_t bytes) {
    const std::size_t size = kHeader + round_up(bytes);
    if (static_cast<std::size_t>(limit_ - next_) < size) {
      if (size > next_block_bytes_ / 2) return hand_out(new_block(size));  // a large piece gets a block of its own
      next_ = new_block(next_block_bytes_);
      limit_ = next_ + next_block_bytes_;
      next_block_bytes_ = std::min(next_block_bytes_ * 2, kLargestBlock);
    }
    char* piece = next_;
    next_ += size;
    return hand_out(piece);
  }

  // Pieces freed; the last one frees the arena once filling has ended.
  void release(std::size_t pieces = 1) noexcept {
    if (live_.fetch_sub(pieces, std::memory_order_acq_rel) == pieces) delete this;
  }

  void end_filling() noexcept {
    // `live_` counted down from kFilling while pieces were freed; take off the
    // pieces never handed out, leaving the number still in use.
    const std::size_t unused = kFilling - handed_out_;
    if (live_.fetch_sub(unused, std::memory_order_acq_rel) == unused) delete this;
  }

 private:
  static constexpr std::size_t kSmallestBlock = 1024;
  static constexpr std::size_t kLargestBlock = std::size_t{64} << 10;
  static constexpr std::size_t kFilling = SIZE_MAX / 2;

  struct Block {
    Block* next;
  };
  static_assert(sizeof(Block) <= kHeader);

  ~Arena() {
    while (blocks_ != nullptr) ::operator delete(std::exchange(blocks_, blocks_->next));
  }

  // The usable bytes of a new block of `bytes`.
  char* new_block(std::size_t bytes) {
    auto* block = static_cast<Block*>(::operator new(kHeader + bytes));
    block->next = blocks_;
    blocks_ = block;
    return reinterpret_cast<char*>(block) + kHeader;
  }

  void* hand_out(char* piece) {
    ++handed_out_;
    *reinterpret_cast<Arena**>(piece) = this;
    return piece + kHeader;
  }

  Block* blocks_ = nullptr;
  char* next_ = nullptr;
  char* limit_ = nullptr;
  std::size_t next_block_bytes_;
  std::size_t handed_out_ = 0;  // only while filling, on the filling thread
  std::atomic<std::size_t> live_{kFilling};
};

void* tree_allocate(std::size_t bytes) {
  if (current_arena != nullptr) return current_arena->allocate(bytes);
  char* piece = static_cast<char*>(::operator new(kHeader + bytes));
  *reinterpret_cast<Arena**>(piece) = nullptr;
  return piece + kHeader;
}

void tree_deallocate(void* storage) noexcept {
  if (storage == nullptr) return;
  if (Arena* arena = owner_of(storage)) {
    arena->release();
  } else {
    ::operator delete(static_cast<char*>(storage) - kHeader);
  }
}

const void* arena_of(const void* storage) noexcept { return owner_of(storage); }

void release_arena_pieces(const void* storage, std::size_t pieces) noexcept { owner_of(storage)->release(pieces); }

}  // namespace detail

TreeArena::~TreeArena() {
  if (arena_ != nullptr) arena_->end_filling();
}

void* TreeArena::allocate(std::size_t bytes) {
  if (arena_ == nullptr) arena_ = new detail::Arena(first_block_bytes_);
  return arena_->allocate(bytes);
}

TreeArena::Use::Use(TreeArena& arena) : previous_(std::exchange(detail::current_arena, &arena)) {}
TreeArena::Use::~Use() { detail::current_arena = previous_; }

}  // namespace json
