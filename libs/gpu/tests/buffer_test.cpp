// Buffer mapping with poll and wait, queue callbacks, writes from many
// threads, and timestamp queries.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <tuple>

#include "base/thread.hpp"
#include "gpu_fixture.hpp"
#include "gpu_test/shaders.hpp"

namespace gpu_test {
namespace {

using enum gpu::BufferUsageBit;
using Buffers = GpuTest;

// What a mapping callback reported. The status starts as Error, so only the call count or a
// non-empty message tells a refused request from a callback that never ran.
struct MapResult {
  int calls = 0;
  gpu::MapAsyncStatus status = gpu::MapAsyncStatus::Error;
  std::string message;
};

// The callback keeps a reference, so the result must stay alive until a poll or wait has run the
// callback.
gpu::BufferMapCallback record(MapResult& result) {
  return [&result](gpu::MapAsyncStatus status, const std::string& message) {
    ++result.calls;
    result.status = status;
    result.message = message;
  };
}

// Follows one mapping through its states: requested, completed by a wait, read, requested again,
// unmapped. The four values arrive through a GPU copy, so matching bytes also show that the
// mapping waited for that copy.
TEST_F(Buffers, MappingCompletesOnlyInsidePollOrWait) {
  auto source = make_buffer(16, CopySrc | CopyDst);
  auto target = make_buffer(16, MapRead | CopyDst);
  const std::uint32_t values[4] = {1, 2, 3, 4};
  must(queue_.write_buffer(source, 0, bytes(values)));
  auto encoder = device_.create_command_encoder();
  encoder.copy_buffer_to_buffer(source, 0, target, 0, 16);
  auto submission = must(queue_.submit(must(encoder.finish())));

  MapResult result;
  target.map_async(gpu::MapModeBit::Read, 0, 16, record(result));
  EXPECT_EQ(result.calls, 0) << "callbacks run only inside poll or wait";
  EXPECT_TRUE(target.get_const_mapped_range(0, 16).empty());
  must(device_.wait(submission, std::chrono::seconds(5)));
  ASSERT_EQ(result.calls, 1);
  EXPECT_EQ(result.status, gpu::MapAsyncStatus::Success);
  auto mapped = target.get_const_mapped_range(0, 16);
  ASSERT_EQ(mapped.size(), 16u);
  EXPECT_EQ(std::memcmp(mapped.data(), values, 16), 0);
  // Offset 8 plus size 16 ends at byte 24 of a 16-byte mapping.
  EXPECT_TRUE(target.get_const_mapped_range(8, 16).empty()) << "outside the mapped range";

  // A second request while mapped is refused through its callback.
  MapResult again;
  target.map_async(gpu::MapModeBit::Read, 0, 16, record(again));
  while (!device_.poll()) std::this_thread::yield();
  device_.poll();
  EXPECT_EQ(again.status, gpu::MapAsyncStatus::Error);
  target.unmap();
  EXPECT_FALSE(target.is_mapped());
}

// Nothing polls between the request and the unmap, so the request is still pending when it is
// cancelled. Its callback is not dropped: the wait delivers it with Aborted.
TEST_F(Buffers, UnmapBeforeTheMappingFinishesAbortsIt) {
  auto target = make_buffer(16, MapRead | CopyDst);
  MapResult result;
  target.map_async(gpu::MapModeBit::Read, 0, 16, record(result));
  target.unmap();
  must(device_.wait());
  EXPECT_EQ(result.status, gpu::MapAsyncStatus::Aborted);
  EXPECT_FALSE(target.is_mapped());
}

// Two mappings finish in one poll on another thread, whose first callback blocks. A wait on this
// thread finds no callback left to run itself, yet must not return until the poller has run the
// second one.
TEST_F(Buffers, AWaitReturnsOnlyAfterCallbacksAnotherThreadTookOut) {
  auto held = make_buffer(16, MapRead | CopyDst);
  auto mine = make_buffer(16, MapRead | CopyDst);
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  held.map_async(gpu::MapModeBit::Read, 0, 16, [&](gpu::MapAsyncStatus, const std::string&) {
    entered = true;
    entered.notify_all();
    release.wait(false);
  });
  MapResult result;
  mine.map_async(gpu::MapModeBit::Read, 0, 16, record(result));

  // The poller takes both callbacks out and stalls in the first one.
  std::thread poller([&] { device_.poll(); });
  // Without this the main thread's own wait could take the callbacks first and block in the held
  // one itself.
  entered.wait(false);
  // Holding the callbacks longer than a wait takes shows a wait that returns early.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
    release.notify_all();
  });
  must(device_.wait());
  // The counter is a plain int written on the poller's thread; reading it before the join relies
  // on the wait having seen that callback finish.
  EXPECT_EQ(result.calls, 1) << "the wait returned before the other thread ran this mapping's callback";
  releaser.join();
  poller.join();
}

// The wait names the copy, not the newer upload. If a mapping were tied to the newest work on the
// queue instead of the last work on its own buffer, this wait could return with the callback not
// yet run.
TEST_F(Buffers, AMappingWaitsForTheWorkOnItsBufferNotForLaterWorkElsewhere) {
  auto source = make_buffer(16, CopySrc | CopyDst);
  auto target = make_buffer(16, MapRead | CopyDst);
  auto elsewhere = make_buffer(16, CopyDst);
  const std::uint32_t values[4] = {5, 6, 7, 8};
  must(queue_.write_buffer(source, 0, bytes(values)));
  auto encoder = device_.create_command_encoder();
  encoder.copy_buffer_to_buffer(source, 0, target, 0, 16);
  auto copied = must(queue_.submit(must(encoder.finish())));
  // Another thread's upload lands between the copy and the map request.
  must(queue_.write_buffer(elsewhere, 0, bytes(values)));

  MapResult result;
  target.map_async(gpu::MapModeBit::Read, 0, 16, record(result));
  must(device_.wait(copied, std::chrono::seconds(5)));
  ASSERT_EQ(result.calls, 1) << "waiting for the copy is enough to map its target";
  EXPECT_EQ(result.status, gpu::MapAsyncStatus::Success);
  auto mapped = target.get_const_mapped_range(0, 16);
  ASSERT_EQ(mapped.size(), 16u);
  EXPECT_EQ(std::memcmp(mapped.data(), values, 16), 0);
  target.unmap();
}

// Each request breaks one rule on a 16-byte buffer. The third runs from 8 to 24, past the end. The
// fourth fits, since 4 plus 4 is 8, so only its offset can be at fault.
TEST_F(Buffers, MapRequestsAreChecked) {
  struct Case {
    const char* name;
    gpu::BufferUsage usage;
    gpu::MapMode mode;
    std::uint64_t offset, size;
  } cases[] = {
      {"read without map-read use", CopyDst, gpu::MapModeBit::Read, 0, 16},
      {"write on a read buffer", MapRead | CopyDst, gpu::MapModeBit::Write, 0, 16},
      {"past the end", MapRead | CopyDst, gpu::MapModeBit::Read, 8, 16},
      {"unaligned offset", MapRead | CopyDst, gpu::MapModeBit::Read, 4, 4},
  };
  for (const auto& c : cases) {
    auto buffer = make_buffer(16, c.usage);
    MapResult result;
    buffer.map_async(c.mode, c.offset, c.size, record(result));
    device_.poll();
    EXPECT_EQ(result.status, gpu::MapAsyncStatus::Error) << c.name;
    EXPECT_FALSE(result.message.empty()) << c.name;
  }
}

// The last field of the descriptor has the buffer mapped from creation, so it is filled with no
// map request and no callback.
TEST_F(Buffers, MappedAtCreationAndMapWriteReachTheGpu) {
  auto upload = must(device_.create_buffer({"upload", 16, MapWrite | CopySrc, true}));
  auto range = upload.get_mapped_range(0, 16);
  ASSERT_EQ(range.size(), 16u);
  std::memset(range.data(), 0x5A, 16);
  upload.unmap();
  auto readback = make_buffer(16, MapRead | CopyDst);
  auto encoder = device_.create_command_encoder();
  encoder.copy_buffer_to_buffer(upload, 0, readback, 0, 16);
  submit(encoder);
  readback.map_async(gpu::MapModeBit::Read, 0, 16, nullptr);
  must(device_.wait());
  EXPECT_EQ(static_cast<int>(readback.get_const_mapped_range(0, 16)[15]), 0x5A);
}

TEST_F(Buffers, WorkDoneCallbackAndWaitTimeout) {
  bool done = false;
  auto encoder = device_.create_command_encoder();
  auto texture = make_texture(4, 4);
  auto view = view_of(texture);
  encoder.begin_render_pass({"x", {{&view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}}, {}, {}}).end();
  submit(encoder);
  // Registered after the submit, so it covers the render pass above, and the wait must run it
  // before returning.
  queue_.on_submitted_work_done([&] { done = true; });
  must(device_.wait());
  EXPECT_TRUE(done);
  auto later = device_.wait(12345);
  ASSERT_FALSE(later.has_value()) << "a submission not made yet";
  EXPECT_EQ(later.error().type, gpu::ErrorType::Validation);
}

// Every write has a slot of its own, so the threads never overlap and the final contents do not
// depend on their order. Thread 2's write 7 goes to slot 2 * 50 + 7 = 107, byte 428, with the
// value 2007.
TEST_F(Buffers, WritesAndSubmitsFromManyThreads) {
  constexpr std::uint32_t kThreads = 4, kWrites = 50;
  auto buffer = make_buffer(kThreads * kWrites * 4, CopyDst | CopySrc);
  std::vector<std::thread> threads;
  for (std::uint32_t t = 0; t < kThreads; ++t) {
    auto thread = base::spawn_thread("gpu writer", [&, t] {
      for (std::uint32_t i = 0; i < kWrites; ++i) {
        std::uint32_t value = t * 1000 + i;
        EXPECT_TRUE(queue_.write_buffer(buffer, (t * kWrites + i) * 4, std::as_bytes(std::span(&value, 1))).has_value());
        // Writes 0, 10, 20, 30 and 40 are each followed by an empty submission and a poll, so that
        // submitting and polling mix with the other threads' writes.
        if (i % 10 == 0) {
          auto encoder = device_.create_command_encoder();
          EXPECT_TRUE(queue_.submit(must(encoder.finish())).has_value());
          device_.poll();
        }
      }
    });
    ASSERT_TRUE(thread.has_value()) << thread.error();
    threads.push_back(std::move(*thread));
  }
  for (auto& thread : threads) thread.join();
  auto readback = make_buffer(buffer.size(), MapRead | CopyDst);
  auto encoder = device_.create_command_encoder();
  encoder.copy_buffer_to_buffer(buffer, 0, readback, 0, buffer.size());
  submit(encoder);
  readback.map_async(gpu::MapModeBit::Read, 0, readback.size(), nullptr);
  must(device_.wait());
  auto mapped = readback.get_const_mapped_range(0, readback.size());
  for (std::uint32_t t = 0; t < kThreads; ++t) {
    for (std::uint32_t i = 0; i < kWrites; ++i) {
      std::uint32_t value = 0;
      std::memcpy(&value, mapped.data() + (t * kWrites + i) * 4, 4);
      EXPECT_EQ(value, t * 1000 + i);
    }
  }
}

TEST_F(Buffers, TimestampsIncreaseAcrossPasses) {
  if (!device_.has_feature(gpu::FeatureName::TimestampQuery)) GTEST_SKIP() << "no timestamps";
  EXPECT_GT(queue_.get_timestamp_period(), 0.0f);
  auto queries = must(device_.create_query_set({"passes", gpu::QueryType::Timestamp, 6}));
  auto resolve = make_buffer(256, QueryResolve | CopySrc);
  auto readback = make_buffer(256, MapRead | CopyDst);
  auto texture = make_texture(16, 16);
  auto view = view_of(texture);
  auto encoder = device_.create_command_encoder();
  encoder.begin_compute_pass({"first", gpu::PassTimestampWrites{&queries, 0u, 1u}}).end();
  encoder.begin_render_pass({"second", {{&view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}}, {},
                             gpu::PassTimestampWrites{&queries, 2u, 3u}}).end();
  // Queries 4 and 5 are never written: they resolve to 0.
  encoder.resolve_query_set(queries, 0, 6, resolve, 0);
  encoder.copy_buffer_to_buffer(resolve, 0, readback, 0, 256);
  submit(encoder);
  readback.map_async(gpu::MapModeBit::Read, 0, 256, nullptr);
  must(device_.wait());
  std::uint64_t ticks[6];
  // Six results of 8 bytes each fill the first 48 bytes; the rest of the 256-byte buffer is not
  // looked at.
  std::memcpy(ticks, readback.get_const_mapped_range(0, 48).data(), sizeof ticks);
  EXPECT_GT(ticks[0], 0u);
  // Queries 0 and 1 belong to the first pass, 2 and 3 to the second, so i = 2 compares across
  // passes. Equal ticks are allowed, as an empty pass may take less than one tick.
  for (int i = 1; i < 4; ++i) EXPECT_GE(ticks[i], ticks[i - 1]) << i;
  EXPECT_EQ(ticks[4], 0u);
  EXPECT_EQ(ticks[5], 0u);
}

}  // namespace
}  // namespace gpu_test

namespace gpu_test {
namespace {

// Frees memory from std::aligned_alloc.
struct AlignedFree {
  void operator()(void* p) const { std::free(p); }
};

TEST_F(Buffers, ImportedHostMemoryTakesCopiesInPlace) {
  const auto alignment = device_.host_import_alignment();
  if (!alignment) GTEST_SKIP() << "the device cannot import host memory";
  // Two units: aligned_alloc wants a multiple of the alignment, and the refusal cases need room to
  // shift the pointer by 4 and still stay inside the memory.
  const std::uint64_t size = *alignment * 2;
  // Declared before the buffer, so it is freed after the buffer that uses it is destroyed.
  std::unique_ptr<std::uint8_t, AlignedFree> memory(static_cast<std::uint8_t*>(std::aligned_alloc(*alignment, size)));
  std::fill_n(memory.get(), size, 0);
  auto buffer = must(device_.import_host_buffer({"host", size, CopyDst | CopySrc, false}, memory.get()));

  // A row of texels lands straight in the memory, at the offset asked.
  auto texture = make_texture(4, 1);
  const std::uint8_t texels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  must(queue_.write_texture({&texture}, bytes(texels), {0, 16, 1}, {4, 1, 1}));
  auto encoder = device_.create_command_encoder();
  // Four texels of 4 bytes from offset 20 fill bytes 20 to 35.
  encoder.copy_texture_to_buffer({&texture}, {&buffer, {20, std::nullopt, std::nullopt}}, {4, 1, 1});
  submit(encoder);
  must(device_.wait());
  // The bytes are read through the original pointer, with no map request, which shows that the
  // copy landed in the imported memory itself.
  EXPECT_EQ(std::vector<std::uint8_t>(memory.get() + 20, memory.get() + 36), std::vector<std::uint8_t>(texels, texels + 16));
  EXPECT_EQ(memory.get()[19], 0);
  EXPECT_FALSE(buffer.get_mapped_range(0, 16).data());

  // Memory off the alignment, or a mappable use, is refused.
  for (auto [offset, bytes_, usage] : {std::tuple{std::uint64_t{4}, size - *alignment, gpu::BufferUsage(CopyDst)},
                                       std::tuple{std::uint64_t{0}, size - 4, gpu::BufferUsage(CopyDst)},
                                       std::tuple{std::uint64_t{0}, size, MapRead | CopyDst}}) {
    // With an alignment of 4096 the cases are 4096 bytes from offset 4, 8188 bytes from 0, and
    // 8192 bytes from 0 with MapRead: each breaks one rule alone.
    auto refused = device_.import_host_buffer({"host", bytes_, usage, false}, memory.get() + offset);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().type, gpu::ErrorType::Validation) << refused.error().message;
  }
}

}  // namespace
}  // namespace gpu_test
