// tinygltf's implementation, built with the target: the system's library is
// built against another C++ library.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
