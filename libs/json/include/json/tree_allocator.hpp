#pragma once
// Where value trees keep what does not fit in a value: array items, members, container bodies and long text.
//
// While the parser builds a tree, their storage comes from a block arena: a
// few large blocks filled one after another, instead of one heap allocation
// each. Everywhere else it comes from the heap as usual. Each piece of storage
// knows where it came from, so trees of both kinds mix, move and swap freely.
// An arena's blocks go back to the heap at once, when the last piece of
// storage taken from them is freed; until then a small part kept from a large
// parsed document holds all of its blocks (copy the part to let them go).
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace json {
namespace detail {

// Every tree type (values, members, text, container bodies) needs no more.
inline constexpr std::size_t kTreeAlignment = alignof(void*);
// Every piece of storage starts with a header naming the arena it came from
// (none for the heap), so that any thread can free it.
inline constexpr std::size_t kPieceHeader = kTreeAlignment;
constexpr std::size_t piece_size(std::size_t bytes) {
  return kPieceHeader + ((bytes + kTreeAlignment - 1) & ~(kTreeAlignment - 1));
}

class Arena;

// From the arena in use on this thread (inline below), or else the heap.
inline void* tree_allocate(std::size_t bytes);
void* heap_allocate(std::size_t bytes);
void tree_deallocate(void* storage) noexcept;
// The arena `storage` (from tree_allocate) came from, nullptr for the heap.
inline const void* arena_of(const void* storage) noexcept {
  return *reinterpret_cast<Arena* const*>(static_cast<const char*>(storage) - kPieceHeader);
}
// Gives back at once `pieces` pieces of the arena `storage` came from: a whole
// parsed subtree whose pieces were never freed one by one.
void release_arena_pieces(const void* storage, std::size_t pieces) noexcept;

}  // namespace detail

// The arena one parse fills, made when the first piece of storage is taken
// from it. Letting go of it ends the filling; its blocks are freed with the
// last piece taken from them.
class TreeArena {
 public:
  // `first_block_bytes`: a guess of what the first tree needs; later blocks grow.
  explicit TreeArena(std::size_t first_block_bytes);
  TreeArena(const TreeArena&) = delete;
  TreeArena& operator=(const TreeArena&) = delete;
  ~TreeArena();

  // While it lives, tree storage taken on this thread comes from `arena`.
  class Use {
   public:
    explicit Use(TreeArena& arena);
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use();

   private:
    TreeArena* previous_;
  };

  // Pieces handed out and not yet given back on this thread: what a subtree
  // built between two readings holds.
  std::size_t pieces_in_use() const noexcept { return handed_out_ - released_; }

  // The next piece of the current block, each piece headed by its arena.
  void* allocate(std::size_t bytes) {
    const std::size_t size = detail::piece_size(bytes);
    if (static_cast<std::size_t>(limit_ - next_) < size) return allocate_from_new_block(size);
    return hand_out(std::exchange(next_, next_ + size));
  }

 private:
  friend void detail::tree_deallocate(void*) noexcept;
  friend void detail::release_arena_pieces(const void*, std::size_t) noexcept;
  void* allocate_from_new_block(std::size_t size);
  void* hand_out(char* piece) {
    ++handed_out_;
    *reinterpret_cast<detail::Arena**>(piece) = arena_;
    return piece + detail::kPieceHeader;
  }

  detail::Arena* arena_ = nullptr;
  char* next_ = nullptr;
  char* limit_ = nullptr;
  std::size_t handed_out_ = 0;
  std::size_t released_ = 0;  // pieces given back on the filling thread while it fills
  std::size_t next_block_bytes_;
};

namespace detail {

extern constinit thread_local TreeArena* current_arena;

inline void* tree_allocate(std::size_t bytes) {
  if (TreeArena* arena = current_arena) return arena->allocate(bytes);
  return heap_allocate(bytes);
}

// What the arena filling on this thread holds now (0 when none fills).
inline std::size_t pieces_in_use() noexcept { return current_arena != nullptr ? current_arena->pieces_in_use() : 0; }

}  // namespace detail

template <typename T>
class TreeAllocator {
 public:
  using value_type = T;
  using is_always_equal = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;

  TreeAllocator() = default;
  template <typename U>
  TreeAllocator(const TreeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= detail::kTreeAlignment);
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(detail::tree_allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { detail::tree_deallocate(p); }

  template <typename U>
  friend bool operator==(const TreeAllocator&, const TreeAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace json
