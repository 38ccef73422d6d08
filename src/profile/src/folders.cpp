#include "profile/folders.hpp"

#include <unistd.h>

#include <string>

namespace profile {
namespace fs = std::filesystem;
namespace {

fs::path temp_folder() {
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  return error ? fs::path("/tmp") : temp;
}

}  // namespace

fs::path log_folder(std::string_view entry, const base::UserEnv& env) {
  if (auto state = base::user_dir(base::UserDir::state, env)) return *state / entry / "logs";
  return temp_folder() / entry;
}

fs::path data_folder(std::string_view entry, const base::UserEnv& env) {
  if (auto data = base::user_dir(base::UserDir::data, env)) return *data / entry;
  return temp_folder() / (std::string(entry) + "-data");
}

fs::path runtime_folder(std::string_view entry, const base::UserEnv& env) {
  if (auto runtime = base::runtime_dir(env)) return *runtime / entry;
  return temp_folder() / (std::string(entry) + "-" + std::to_string(getuid()));
}

}  // namespace profile
