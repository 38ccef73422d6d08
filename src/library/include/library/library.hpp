#pragma once
// The studio state `Zovuzo` and the clip cache folders. The web API client,
// the device token store and the clip cache itself belong to the clip-library
// and web-API work that has not landed in this build; the state is registered
// first at start so that the commands that take it find it.
#include <filesystem>

namespace library {

class Zovuzo {};

// "clips" inside the application data folder.
std::filesystem::path clips_folder(const std::filesystem::path& data_dir);

// Deletes "admin" inside the clips folder with everything in it; every error
// (a missing folder among them) is ignored.
void purge_admin_cache(const std::filesystem::path& clips_dir);

}  // namespace library
