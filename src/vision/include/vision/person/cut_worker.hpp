#pragma once
// The "person-cut" worker: its set-up builds the segmentation net and the
// scratch buffer on the worker's own thread, and its body is `person::cut`.
#include <cstddef>
#include <vector>

#include "vision/person/cut.hpp"
#include "vision/worker/worker.hpp"

namespace vision::person {

using CutWorker = worker::Worker<CutInput, CutResult>;

// On the weights built into the program. While they are the generated
// placeholders the net counts as not loaded: the set-up writes its line to
// standard error and the worker never answers.
CutWorker::SetUp net_set_up();
// On a weights file handed in (tests); the placeholder flag does not apply.
CutWorker::SetUp net_set_up(std::vector<std::byte> weights);

}  // namespace vision::person
