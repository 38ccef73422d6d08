#pragma once
// The text mesh worker: one thread builds word meshes while the render
// thread polls for them without blocking, or waits when it must.
#include <functional>
#include <memory>
#include <vector>

#include "core/text.hpp"
#include "render_text/budget_cache.hpp"
#include "render_text/word_mesh.hpp"

namespace render_text::mesh {

inline constexpr std::size_t kChannelSlots = 16;
inline constexpr std::uint64_t kWordMeshBudget = 64ull << 20;

// Builds one word on the worker thread. Made on that thread by the worker's
// factory, so it may own state no other thread touches.
using BuildWord = std::function<WordMesh(const core::text::Text&)>;
using MakeBuilder = std::function<BuildWord()>;

class Worker {
 public:
  // The real worker: forces the font index and builds words from fonts.
  static Worker spawn();
  // A worker whose builds the caller supplies.
  static Worker spawn(MakeBuilder make_builder);

  Worker(Worker&&) noexcept;
  Worker& operator=(Worker&&) noexcept;
  // Closes both channels and joins the thread after the build in hand.
  ~Worker();

  // Requests sent and not yet answered, in sending order.
  const std::vector<WordKey>& pending() const;

  struct State;

 private:
  explicit Worker(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  friend SharedWordMesh poll_text_meshes(Worker&, const core::text::Text&);
  friend SharedWordMesh wait_text_meshes(Worker&, const core::text::Text&);
};

// Never blocks: the record's mesh when it is cached, else makes sure it was
// requested and answers nothing.
SharedWordMesh poll_text_meshes(Worker& worker, const core::text::Text& record);
// Blocks until the record's mesh is built.
SharedWordMesh wait_text_meshes(Worker& worker, const core::text::Text& record);

}  // namespace render_text::mesh
