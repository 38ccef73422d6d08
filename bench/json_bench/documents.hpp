#pragma once
// The documents the JSON benchmarks read, each about 1 MB and the same every run.
#include <string>

namespace bench {

// A stage scene: many small objects, short keys and strings, tagged elements.
const std::string& scene_text();
// Meshes: long arrays of floats and integer indices.
const std::string& mesh_text();

}  // namespace bench
