/*
 * Makes throwaway elliptic-curve certificates with OpenSSL: the constructor builds a self-signed
 * authority, and `issue` signs server certificates with its key. Both go through the same steps:
 * create, name the issuer, add extensions, sign, write as PEM. Signing comes after the extensions
 * because the signature covers them.
 */
#include "api/testing/tls_authority.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace api::testing {
namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// `value` is in OpenSSL's configuration syntax. The context supplies the certificates that values
// such as "hash" and "keyid" are worked out from, so the public key must be set before this is
// called.
void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  check(extension != nullptr, "extension");
  X509_add_ext(cert, extension, -1);
  // `X509_add_ext` stores a copy, so this one is still ours to free.
  X509_EXTENSION_free(extension);
}

X509* new_certificate(EVP_PKEY* key, const std::string& common_name, long serial) {
  X509* cert = X509_new();
  // The field counts from zero: 2 means version 3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Valid from an hour ago until a day from now, which leaves room for small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0);
  return cert;
}

// Either pointer may be null, and that part is then left out. The key is written without a
// passphrase.
void write_pem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  check(file != nullptr, "file");
  if (cert) PEM_write_X509(file, cert);
  if (key) PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(file);
}

}  // namespace

TlsAuthority::TlsAuthority(const std::filesystem::path& folder, const std::string& name)
    : folder_(folder), name_(name), ca_file_(folder / (name + "-ca.pem")) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  check(key != nullptr, "key");
  X509* cert = new_certificate(key, name + " test authority", 1);
  // Subject and issuer are the same, which makes this the root.
  X509_set_issuer_name(cert, X509_get_subject_name(cert));
  add_extension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  // Needed by `issue`: its "keyid:always" copies this identifier from the issuer and fails if
  // there is none.
  add_extension(cert, cert, NID_subject_key_identifier, "hash");
  check(X509_sign(cert, key, EVP_sha256()) > 0, "sign");
  write_pem(ca_file_, cert, nullptr);
  key_ = key;
  cert_ = cert;
}

TlsAuthority::~TlsAuthority() {
  X509_free(static_cast<X509*>(cert_));
  EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

ServerFiles TlsAuthority::issue(const std::vector<std::string>& names) const {
  // Shared by all authorities in the process, so serials run on from 101 instead of repeating.
  static long serial = 100;
  auto* issuer = static_cast<X509*>(cert_);
  EVP_PKEY* key = EVP_EC_gen("P-256");
  check(key != nullptr, "key");
  // `names` must not be empty, as the first one becomes the common name.
  X509* cert = new_certificate(key, names.front(), ++serial);
  X509_set_issuer_name(cert, X509_get_subject_name(issuer));
  std::string alt_names;
  // Two names "a" and "b" give "DNS:a,DNS:b".
  for (const auto& name : names) alt_names += (alt_names.empty() ? "DNS:" : ",DNS:") + name;
  add_extension(cert, issuer, NID_subject_alt_name, alt_names);
  add_extension(cert, issuer, NID_basic_constraints, "CA:FALSE");
  add_extension(cert, issuer, NID_ext_key_usage, "serverAuth");
  add_extension(cert, issuer, NID_authority_key_identifier, "keyid:always");
  check(X509_sign(cert, static_cast<EVP_PKEY*>(key_), EVP_sha256()) > 0, "sign");
  // The file names depend only on the authority, so issuing again replaces the earlier pair.
  ServerFiles files{folder_ / (name_ + "-server.pem"), folder_ / (name_ + "-server-key.pem")};
  write_pem(files.certificate, cert, nullptr);
  write_pem(files.key, nullptr, key);
  X509_free(cert);
  EVP_PKEY_free(key);
  return files;
}

}  // namespace api::testing
