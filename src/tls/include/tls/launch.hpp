#pragma once
// Starting LIVE Zovuzo from its program folder: the executable named in the
// folder's "Contents/Info.plist", in a session of its own, never waited for.
#include <filesystem>
#include <functional>

#include "base/process.hpp"
#include "tls/platform.hpp"

namespace tls {

// Takes over a started program so that it is reaped once it ends, without a
// thread blocking on it.
using Reaper = std::function<void(base::Child)>;

// Starts LIVE Zovuzo unless it already runs (then it answers true and starts
// nothing, as asking a running program to open does). The plist's
// "CFBundleExecutable" comes from a document, so it must be a plain file name
// (not empty, "." or "..", no "/") of an executable regular file inside the
// program folder once links are resolved. Its standard streams go to
// /dev/null. False when anything is missing or the start fails.
bool start_program(const std::filesystem::path& program, const platform::Probes& probes, const Reaper& reap);

}  // namespace tls
