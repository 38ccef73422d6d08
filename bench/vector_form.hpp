#pragma once
// Which vector form a benchmark's kernels took: the processor's widest, or
// the narrower one "ZZ_VECTOR_FORM" ("avx2" or "portable") holds every path
// of the process to, so that the figure of a processor without AVX-512 (or
// without AVX2) can be measured on any machine. Printed before the ratio.
#include <cstdio>

#include "base/cpu_features.hpp"

namespace bench {

inline void print_vector_form() {
  const auto form = base::cpu_features().form_name();
  std::printf("vector form: %.*s (ZZ_VECTOR_FORM=avx2 or portable holds the kernels to a narrower one)\n",
              static_cast<int>(form.size()), form.data());
}

}  // namespace bench
