// The pipeline cache file: a cold start, the file the next start uses, and
// files that are broken or were written for another driver or program,
// each ignored with one log line and replaced by the next save.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "gpu/pipeline_cache.hpp"
#include "gpu_fixture.hpp"
#include "gpu_test/shaders.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace gpu_test {
namespace {

constexpr const char* kProgram = "0.1.0";

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class PipelineCacheTest : public GpuTest {
 protected:
  // A device of the test's own, so that the suite's shared device never builds with a test's cache.
  gpu::Device fresh_device() { return must(adapter_.request_device({"cache test", {}, {}})); }

  gpu::PipelineCache open(const gpu::Device& device, const std::string& program = kProgram) {
    return must(gpu::PipelineCache::open(device, file_, program));
  }

  // Builds a compute pipeline on `device` and runs it: the cache handed to it must not get in the way.
  void build_and_run(const gpu::Device& device) {
    using enum gpu::BufferUsageBit;
    auto layout = must(device.create_bind_group_layout(
        {"values", {{0, gpu::ShaderStageBit::Compute, gpu::BufferBindingLayout{.type = gpu::BufferBindingType::Storage}}}}));
    auto pipeline_layout = must(device.create_pipeline_layout({"values", {&layout}}));
    auto module = must(device.create_shader_module({"double", shaders::double_comp()}));
    auto pipeline = must(device.create_compute_pipeline({"double", &pipeline_layout, &module, "main"}));
    auto buffer = must(device.create_buffer({"values", 256, Storage | CopyDst}));
    auto group = must(device.create_bind_group({"values", &layout, {{0, gpu::BufferBinding{.buffer = &buffer}}}}));
    auto encoder = device.create_command_encoder();
    auto pass = encoder.begin_compute_pass();
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, group);
    pass.dispatch_workgroups(1);
    pass.end();
    must(device.get_queue().submit(must(encoder.finish())));
    must(device.wait());
  }

  // A file as a first run of this program on this device leaves it.
  std::string saved_file() {
    const gpu::Device device = fresh_device();
    gpu::PipelineCache cache = open(device);
    build_and_run(device);
    EXPECT_TRUE(cache.save().has_value());
    return read_all(file_);
  }

  test_support::TempDir dir_;
  // In a folder not made yet, as the user's cache folder on a first start.
  std::filesystem::path file_ = dir_ / "cache/zz/stage-pipelines";
  test_support::LogLines log_;
};

TEST_F(PipelineCacheTest, AFirstStartSavesAFileTheNextStartUses) {
  {
    const gpu::Device device = fresh_device();
    gpu::PipelineCache cache = open(device);
    EXPECT_EQ(cache.found(), gpu::CacheFile::Missing);
    build_and_run(device);
    const auto saved = cache.save();
    ASSERT_TRUE(saved) << saved.error();
  }
  struct stat first{};
  ASSERT_EQ(::stat(file_.c_str(), &first), 0);
  EXPECT_EQ(first.st_mode & 0777, 0600u);
  struct stat folder{};
  ASSERT_EQ(::stat(file_.parent_path().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  const gpu::Device device = fresh_device();
  gpu::PipelineCache cache = open(device);
  EXPECT_EQ(cache.found(), gpu::CacheFile::Loaded);
  build_and_run(device);
  // The same pipelines again: the driver holds what the file holds, and the file is left as it is.
  ASSERT_TRUE(cache.save());
  struct stat second{};
  ASSERT_EQ(::stat(file_.c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino);
  EXPECT_EQ(log_.take(), "");
}

// Bytes of the file's header: 8 of magic, then the vendor, device and driver numbers.
constexpr std::size_t kDriverAt = 16;

struct Spoilt {
  const char* name;
  gpu::CacheFile found;
  const char* why;  // in the log line
  std::string (*spoil)(std::string file);
  const char* program = kProgram;  // the program that opens it
};

const Spoilt kSpoilt[] = {
    {"not a cache file", gpu::CacheFile::Broken, "not a pipeline cache file",
     [](std::string) { return std::string("[settings]\nsize=3\n"); }},
    {"empty", gpu::CacheFile::Broken, "not a pipeline cache file", [](std::string) { return std::string(); }},
    {"cut in its header", gpu::CacheFile::Broken, "header is cut short",
     [](std::string file) { return file.substr(0, kDriverAt + 2); }},
    {"cut in its data", gpu::CacheFile::Broken, "bytes of data",
     [](std::string file) { return file.substr(0, file.size() - 1); }},
    {"a byte of its data changed", gpu::CacheFile::Broken, "checksum",
     [](std::string file) {
       file.back() = static_cast<char>(file.back() ^ 0x5A);
       return file;
     }},
    {"another driver build", gpu::CacheFile::Foreign, "another driver or program version",
     [](std::string file) {
       file[kDriverAt] = static_cast<char>(file[kDriverAt] + 1);
       return file;
     }},
    {"another program version", gpu::CacheFile::Foreign, "another driver or program version (0.1.0)",
     [](std::string file) { return file; }, "0.2.0"},
};

TEST_F(PipelineCacheTest, ABrokenOrForeignFileIsIgnoredWithOneLogLineAndReplaced) {
  const std::string good = saved_file();
  ASSERT_GT(good.size(), kDriverAt + 4);
  for (const Spoilt& c : kSpoilt) {
    SCOPED_TRACE(c.name);
    write_all(file_, c.spoil(good));
    log_.take();
    {
      const gpu::Device device = fresh_device();
      gpu::PipelineCache cache = open(device, c.program);
      EXPECT_EQ(cache.found(), c.found);
      const std::string logged = log_.take();
      EXPECT_EQ(std::ranges::count(logged, '\n'), 1) << logged;
      EXPECT_NE(logged.find(file_.string() + " ignored: "), std::string::npos) << logged;
      EXPECT_NE(logged.find(c.why), std::string::npos) << logged;
      build_and_run(device);
      const auto saved = cache.save();
      ASSERT_TRUE(saved) << saved.error();
    }
    // The save replaced the file with one this program on this device uses.
    const gpu::Device device = fresh_device();
    EXPECT_EQ(open(device, c.program).found(), gpu::CacheFile::Loaded);
    EXPECT_EQ(log_.take(), "");
  }
}

}  // namespace
}  // namespace gpu_test
