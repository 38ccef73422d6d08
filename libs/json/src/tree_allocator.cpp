#include "json/tree_allocator.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

namespace json {
namespace detail {
namespace {

Arena* owner_of(const void* storage) { return const_cast<Arena*>(static_cast<const Arena*>(arena_of(storage))); }

constexpr std::size_t kSmallestBlock = 1024;
constexpr std::size_t kLargestBlock = std::size_t{64} << 10;

}  // namespace

constinit thread_local TreeArena* current_arena = nullptr;

// The blocks of one arena and the count of pieces still in use. The filling
// itself (where the next piece goes) is the TreeArena's.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // The usable bytes of a new block of `bytes`.
  char* new_block(std::size_t bytes) {
    auto* block = static_cast<Block*>(::operator new(kPieceHeader + bytes));
    block->next = blocks_;
    blocks_ = block;
    return reinterpret_cast<char*>(block) + kPieceHeader;
  }

  // Pieces freed; the last one frees the arena once filling has ended.
  void release(std::size_t pieces = 1) noexcept {
    if (live_.fetch_sub(pieces, std::memory_order_acq_rel) == pieces) delete this;
  }

  void end_filling(std::size_t handed_out) noexcept {
    // `live_` counted down from kFilling while pieces were freed; take off the
    // pieces never handed out, leaving the number still in use.
    const std::size_t unused = kFilling - handed_out;
    if (live_.fetch_sub(unused, std::memory_order_acq_rel) == unused) delete this;
  }

 private:
  static constexpr std::size_t kFilling = SIZE_MAX / 2;

  struct Block {
    Block* next;
  };
  static_assert(sizeof(Block) <= kPieceHeader);

  ~Arena() {
    while (blocks_ != nullptr) ::operator delete(std::exchange(blocks_, blocks_->next));
  }

  Block* blocks_ = nullptr;
  std::atomic<std::size_t> live_{kFilling};
};

void* heap_allocate(std::size_t bytes) {
  char* piece = static_cast<char*>(::operator new(kPieceHeader + bytes));
  *reinterpret_cast<Arena**>(piece) = nullptr;
  return piece + kPieceHeader;
}

void tree_deallocate(void* storage) noexcept {
  if (storage == nullptr) return;
  if (owner_of(storage) != nullptr) {
    release_arena_pieces(storage, 1);
  } else {
    ::operator delete(static_cast<char*>(storage) - kPieceHeader);
  }
}

void release_arena_pieces(const void* storage, std::size_t pieces) noexcept {
  Arena* arena = owner_of(storage);
  if (current_arena != nullptr && current_arena->arena_ == arena) current_arena->released_ += pieces;
  arena->release(pieces);
}

}  // namespace detail

TreeArena::TreeArena(std::size_t first_block_bytes)
    : next_block_bytes_(std::clamp(detail::piece_size(first_block_bytes), detail::kSmallestBlock, detail::kLargestBlock)) {}

TreeArena::~TreeArena() {
  if (arena_ != nullptr) arena_->end_filling(handed_out_);
}

void* TreeArena::allocate_from_new_block(std::size_t size) {
  if (arena_ == nullptr) arena_ = new detail::Arena();
  if (size > next_block_bytes_ / 2) return hand_out(arena_->new_block(size));  // a large piece gets a block of its own
  next_ = arena_->new_block(next_block_bytes_);
  limit_ = next_ + next_block_bytes_;
  next_block_bytes_ = std::min(next_block_bytes_ * 2, detail::kLargestBlock);
  return hand_out(std::exchange(next_, next_ + size));
}

TreeArena::Use::Use(TreeArena& arena) : previous_(std::exchange(detail::current_arena, &arena)) {}
TreeArena::Use::~Use() { detail::current_arena = previous_; }

}  // namespace json
