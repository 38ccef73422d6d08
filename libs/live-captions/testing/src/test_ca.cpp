/*
 * Makes a self-signed authority and server certificates signed by it, all in memory with OpenSSL,
 * and returns them as PEM text. Both kinds start from the same unsigned certificate and then get
 * an issuer, extensions and finally a signature. A failed check throws.
 */
#include "live_captions/testing/test_ca.hpp"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace live_captions::testing {
namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Version 2 means X.509 v3, as the field counts from zero; extensions need v3. Validity starts an
// hour ago, which tolerates a small clock difference, and ends in 24 hours. The caller must still
// set the issuer and sign.
std::unique_ptr<X509, decltype(&X509_free)> new_certificate(EVP_PKEY* key, const char* common_name, long serial) {
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  check(cert && X509_set_version(cert.get(), 2) == 1, "certificate");
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  check(X509_set_pubkey(cert.get(), key) == 1, "public key");
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  return cert;
}

void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  // The context supplies the certificates some values are computed from: "hash" is taken from the
  // subject's public key, which must be set by then.
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  check(extension != nullptr && X509_add_ext(cert, extension, -1) == 1, "extension");
  // X509_add_ext stores a copy, so this one is still ours to free.
  X509_EXTENSION_free(extension);
}

template <typename Write>
std::string pem(Write write) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  check(write(bio.get()) == 1, "pem");
  char* data = nullptr;
  // `data` points into the BIO's own memory; the returned string copies it before the BIO is
  // freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return {data, static_cast<std::size_t>(size)};
}

}  // namespace

TestCa::TestCa() : key_(EVP_EC_gen("P-256"), EVP_PKEY_free), certificate_(nullptr, X509_free) {
  check(key_ != nullptr, "key");
  certificate_ = new_certificate(key_.get(), "Loopback Test CA", 1);
  // Issuer and subject are the same name, as a root certificate signs itself.
  X509_set_issuer_name(certificate_.get(), X509_get_subject_name(certificate_.get()));
  add_extension(certificate_.get(), certificate_.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(certificate_.get(), certificate_.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(certificate_.get(), certificate_.get(), NID_subject_key_identifier, "hash");
  // Signed last, because the signature covers the names and extensions. X509_sign returns the
  // signature's size, hence the test for more than zero.
  check(X509_sign(certificate_.get(), key_.get(), EVP_sha256()) > 0, "sign");
}

std::string TestCa::certificate_pem() const {
  return pem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate_.get()); });
}

IssuedCertificate TestCa::issue(const std::string& names) const {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  check(key != nullptr, "key");
  // Shared by all authorities in the process: the first certificate issued gets 101, the next 102.
  static long serial = 100;
  auto cert = new_certificate(key.get(), "loopback server", ++serial);
  // Must equal the authority's subject, by which a client finds the issuer.
  X509_set_issuer_name(cert.get(), X509_get_subject_name(certificate_.get()));
  add_extension(cert.get(), certificate_.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert.get(), certificate_.get(), NID_ext_key_usage, "serverAuth");
  add_extension(cert.get(), certificate_.get(), NID_subject_alt_name, names);
  check(X509_sign(cert.get(), key_.get(), EVP_sha256()) > 0, "sign");
  // The key is written without a passphrase, so a server can load it without asking for one.
  return {pem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); }),
          pem([&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); })};
}

}  // namespace live_captions::testing
