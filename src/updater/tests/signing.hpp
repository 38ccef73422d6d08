#pragma once
// A minisign key pair made at test time with the minisign program, and the
// signatures it makes. No key is ever kept in the repository.
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/process.hpp"

namespace updater::testing {

inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_text(const std::filesystem::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

class KeyPair {
 public:
  // Makes the pair in `folder` (which must exist).
  explicit KeyPair(const std::filesystem::path& folder) : public_file_(folder / "key.pub"), secret_(folder / "key.sec") {
    run({"-G", "-W", "-f", "-p", public_file_.string(), "-s", secret_.string()});
  }

  // The build setting: the base64 text of the whole public-key file.
  std::string setting() const {
    const std::string file = read_text(public_file_);
    std::string text(sodium_base64_encoded_len(file.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();  // the terminating zero
    return text;
  }

  // The signature file's text for `file`: prehashed ("ED") unless `legacy` ("Ed").
  std::string sign(const std::filesystem::path& file, const std::string& trusted_comment, bool legacy = false) const {
    const auto signature = file.string() + ".minisig";
    std::vector<std::string> args = {"-S", "-s", secret_.string(), "-m", file.string(), "-x", signature, "-t",
                                     trusted_comment};
    if (legacy) args.push_back("-l");
    run(args);
    return read_text(signature);
  }

 private:
  static void run(const std::vector<std::string>& args) {
    auto child = base::spawn("minisign", args, {.in = base::Stdio::Null, .out = base::Stdio::Null, .err = base::Stdio::Inherit});
    if (!child) throw std::runtime_error("minisign did not start: " + child.error());
    if (child->wait() != 0) throw std::runtime_error("minisign failed");
  }

  std::filesystem::path public_file_;
  std::filesystem::path secret_;
};

}  // namespace updater::testing
