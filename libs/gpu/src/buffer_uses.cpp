// Which submission last used each buffer, so a mapping waits for exactly the
// work that touches its buffer, not for whatever another thread submitted
// in the meantime.
#include "vk.hpp"

namespace gpu::detail {
namespace {

// A plain overwrite, so the latest call decides the value. Null buffers are skipped.
void note(const std::shared_ptr<BufferImpl>& buffer, SubmissionIndex serial) {
  if (buffer) buffer->last_use = serial;
}

// Binding is what counts, not drawing: all buffers of a bound group are marked, even if no later
// draw reads them.
void note_pass(const std::vector<PassCommand>& commands, SubmissionIndex serial) {
  for (const auto& command : commands) {
    if (const auto* bind = std::get_if<SetBindGroup>(&command)) {
      for (const auto& buffer : bind->group->buffers) note(buffer, serial);
    } else if (const auto* vertex = std::get_if<SetVertexBuffer>(&command)) {
      note(vertex->buffer, serial);
    } else if (const auto* index = std::get_if<SetIndexBuffer>(&command)) {
      note(index->buffer, serial);
    }
  }
}

}  // namespace

// Gives the buffers named by these commands the serial of their submission. If submission 7 copies
// A to B and 8 touches only B, A keeps 7 and B gets 8, so mapping A need not wait for 8.
void note_buffer_uses(const std::vector<Command>& commands, SubmissionIndex serial) {
  for (const auto& command : commands) {
    if (const auto* pass = std::get_if<RenderPass>(&command)) {
      note_pass(pass->commands, serial);
    } else if (const auto* compute = std::get_if<ComputePass>(&command)) {
      note_pass(compute->commands, serial);
    } else if (const auto* copy = std::get_if<CopyBufferToBuffer>(&command)) {
      // Both sides are marked, because a source must not be overwritten through a mapping while
      // the copy still reads it.
      note(copy->src, serial);
      note(copy->dst, serial);
    } else if (const auto* t = std::get_if<CopyBufferTexture>(&command)) {
      note(t->buffer, serial);
    } else if (const auto* clear = std::get_if<ClearBuffer>(&command)) {
      note(clear->buffer, serial);
    } else if (const auto* resolve = std::get_if<ResolveQuerySet>(&command)) {
      note(resolve->dst, serial);
    }
  }
}

}  // namespace gpu::detail
