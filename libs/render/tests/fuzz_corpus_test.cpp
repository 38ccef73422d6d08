// Replays the model target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "test_support/fuzz_corpus.hpp"
#include "test_support/temp_dir.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedModelFileKeepsTheReaderProperties) {
  test_support::TempDir scratch;
  test_support::replay_corpus("model",
                            [&](std::string_view bytes) { return render_fuzz::check_model_file(bytes, scratch.path()); });
}

}  // namespace
