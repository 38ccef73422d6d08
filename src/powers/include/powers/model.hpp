#pragma once
// One power of the user's list, as the show reads it: the identifier by which
// it is fired and its name as the user sees it.
#include <string>

namespace powers::model {

struct Power {
  std::string id;
  std::string name;
};

}  // namespace powers::model
