// tinygltf's implementation, built with the target: the system's library is
// built against another C++ library. Images are always read by our reader.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>
