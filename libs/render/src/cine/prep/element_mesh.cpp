/*
 * Returns a default-constructed mesh for any face look, ignoring its argument.
 */
#include "render/detail/cine/prep/element_mesh.hpp"

namespace render::cine::prep {

ElementMesh prep_element_mesh(const core::scene::FaceLook&) { return {}; }

}  // namespace render::cine::prep
