#pragma once
// A certificate authority made at run time, for TLS tests against loopback.
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace live_captions::testing {

struct IssuedCertificate {
  std::string certificate_pem;
  std::string key_pem;
};

class TestCa {
 public:
  TestCa();
  // The authority's own certificate, to be trusted by the client.
  std::string certificate_pem() const;
  // A server certificate for `names`, e.g. "DNS:localhost,IP:127.0.0.1".
  IssuedCertificate issue(const std::string& names) const;

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
  std::unique_ptr<X509, decltype(&X509_free)> certificate_;
};

// Trusts the authority through SSL_CERT_FILE while it lives.
class TrustedCa {
 public:
  // One file per process: test runs side by side must not trust each other's authority.
  explicit TrustedCa(const TestCa& ca)
      : path_(::testing::TempDir() + "live_captions_test_ca-" + std::to_string(getpid()) + ".pem") {
    std::ofstream(path_) << ca.certificate_pem();
    setenv("SSL_CERT_FILE", path_.c_str(), 1);
    setenv("SSL_CERT_DIR", "/nonexistent", 1);  // nothing but the test's authority
  }
  ~TrustedCa() {
    unsetenv("SSL_CERT_FILE");
    unsetenv("SSL_CERT_DIR");
    std::remove(path_.c_str());
  }

 private:
  std::string path_;
};

}  // namespace live_captions::testing
