#pragma once
// A certificate authority made at run time, for TLS tests against loopback.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace live_captions::ws::testing {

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

}  // namespace live_captions::ws::testing
