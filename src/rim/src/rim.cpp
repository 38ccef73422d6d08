#include "rim/rim.hpp"

#include <memory>

#include "shell/app.hpp"

namespace rim {

void start(shell::App& app) { app.manage(std::make_shared<Rim>()); }

}  // namespace rim
