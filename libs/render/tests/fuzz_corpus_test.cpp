// Replays the model target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "testing/fuzz_corpus.hpp"
#include "testing/temp_dir.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedModelFileKeepsTheReaderProperties) {
  zz_testing::TempDir scratch;
  zz_testing::replay_corpus("model",
                            [&](std::string_view bytes) { return render_fuzz::check_model_file(bytes, scratch.path()); });
}

}  // namespace
