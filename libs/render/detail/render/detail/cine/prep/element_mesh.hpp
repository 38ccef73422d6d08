#pragma once
// The mesh data a face look prepares for the model item that wears it. No
// face look needs any beyond the look itself yet, which the item already
// carries, so the record is empty.
#include "core/face_look.hpp"

namespace render::cine::prep {

struct ElementMesh {
  friend bool operator==(const ElementMesh&, const ElementMesh&) = default;
};

ElementMesh prep_element_mesh(const core::scene::FaceLook& face);

}  // namespace render::cine::prep
