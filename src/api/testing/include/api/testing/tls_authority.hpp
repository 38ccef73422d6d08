#pragma once
// A certificate authority made at test time, and server certificates it
// signs for the names a fake web service answers to.
#include <filesystem>
#include <string>
#include <vector>

namespace api::testing {

struct ServerFiles {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

class TlsAuthority {
 public:
  // Writes the authority's certificate to `folder`/`name`-ca.pem.
  TlsAuthority(const std::filesystem::path& folder, const std::string& name);
  ~TlsAuthority();
  TlsAuthority(const TlsAuthority&) = delete;
  TlsAuthority& operator=(const TlsAuthority&) = delete;

  const std::filesystem::path& ca_file() const { return ca_file_; }

  // A certificate for the DNS names, signed by this authority.
  ServerFiles issue(const std::vector<std::string>& names) const;

 private:
  std::filesystem::path folder_;
  std::string name_;
  std::filesystem::path ca_file_;
  void* key_ = nullptr;   // EVP_PKEY
  void* cert_ = nullptr;  // X509
};

}  // namespace api::testing
