#pragma once
// The faces of the streamer's real recent gifters, which the practice show's
// invented gifters wear.
#include <string>
#include <vector>

namespace shell {
class App;
}

namespace recent_gifters {

struct Face {
  std::string name;
  std::string handle;
  std::string avatar;  // a picture address, possibly empty
  friend bool operator==(const Face&, const Face&) = default;
};

// The recent gifters the stage keeps, filled from the web service first when
// that list is empty and the user is signed in; may wait for the service and
// may be empty. The recent gifters come with the clip library; until then
// there are none.
std::vector<Face> practice_faces(shell::App& app);

}  // namespace recent_gifters
