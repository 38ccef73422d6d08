#include "recent_gifters/practice_faces.hpp"

namespace recent_gifters {

std::vector<Face> practice_faces(shell::App&) { return {}; }

}  // namespace recent_gifters
