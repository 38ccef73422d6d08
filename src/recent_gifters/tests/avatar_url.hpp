#pragma once
// An avatar address of the kind the gifters' pictures come from.
#include <string>

namespace recent_gifters_test {

inline const std::string kAvatar = "https://p16-sign.tiktokcdn.com/a.webp";

}  // namespace recent_gifters_test
