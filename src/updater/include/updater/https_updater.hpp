#pragma once
// The studio's updater: asks an https endpoint for an update description,
// downloads the package it names, checks its minisign signature against the
// configured key and replaces the install folder in one step while the
// program runs. The program is then started again by the shell.
//
// The update description is a JSON object with "version" (three numbers),
// "url" (https, the package) and "signature" (the text of the package's
// minisign signature file), and optionally "deb", an object with the "url"
// and "signature" of the version's Debian package; other keys are ignored.
// Status 204 means that there is no update. The signature's trusted comment
// must read "zarnell-studio {version} {target}" for the offered version and
// this machine's target (followed by " deb" for the Debian package), so an
// older signed package cannot pose as a newer one.
//
// An install the Debian package made (package_install.hpp) is updated by its
// package manager: the updater downloads and checks the newer Debian package
// and hands it over; every other install folder is replaced by the updater.
#include <filesystem>
#include <string>
#include <vector>

#include "api/http.hpp"
#include "shell/updater.hpp"
#include "updater/package_install.hpp"

namespace updater {

struct UpdaterSettings {
  std::string running_version;
  std::filesystem::path executable;  // the running program, as read at start
  api::http::TestNetwork test_network;  // only tests set it
  // What a package install's newer Debian package is given to; empty: the
  // system's (system_package_installer). Tests give a stand-in.
  std::vector<std::string> package_installer = {};
};

// The target the endpoint's "{{target}}" stands for: "linux-" and the machine
// architecture ("linux-x86_64").
std::string this_target();

// Prepares an updater; fails when the public key does not decode to one
// Ed25519 key or the endpoint is not https. The before-exit hook is never
// called: the install folder is replaced while the program runs.
shell::UpdaterFactory https_updater(UpdaterSettings settings);

}  // namespace updater
