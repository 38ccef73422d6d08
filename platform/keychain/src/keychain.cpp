/*
 * Wraps libsecret's synchronous password calls. Each call builds a Query on its own stack, passes
 * the schema and attribute table to libsecret, and turns a GError into the failure text through
 * reason(). No state is kept between calls.
 */
#include "keychain/keychain.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace keychain {
namespace {

// libsecret's schema and attribute table for an entry; both borrow the
// entry's texts, so the entry must outlive them.
class Query {
 public:
  // The table gets no destroy functions because its keys and values are borrowed from the entry
  // and must not be freed with it.
  explicit Query(const Entry& entry) : attributes_(g_hash_table_new(g_str_hash, g_str_equal), g_hash_table_unref) {
    schema_.name = entry.schema.c_str();
    schema_.flags = SECRET_SCHEMA_NONE;
    std::size_t i = 0;
    for (const auto& [name, value] : entry.attributes) {
      // Stops one slot early, since libsecret finds the end of the array by an entry with a null
      // name.
      if (i + 1 >= G_N_ELEMENTS(schema_.attributes)) break;
      schema_.attributes[i++] = {name.c_str(), SECRET_SCHEMA_ATTRIBUTE_STRING};
      g_hash_table_insert(attributes_.get(), const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str()));
    }
    schema_.attributes[i] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
  }

  const SecretSchema* schema() const { return &schema_; }
  GHashTable* attributes() const { return attributes_.get(); }

 private:
  SecretSchema schema_{};
  std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)> attributes_;
};

// Takes ownership of the error and frees it, so the caller must not touch it afterwards.
std::string reason(GError* error) {
  std::string text = error->message ? error->message : "Secret Service failure";
  g_error_free(error);
  return text;
}

}  // namespace

std::expected<std::optional<std::string>, std::string> lookup(const Entry& entry) {
  const Query query(entry);
  GError* error = nullptr;
  gchar* secret = secret_password_lookupv_sync(query.schema(), query.attributes(), nullptr, &error);
  // The error is tested first because a null secret alone means only that no item matched.
  if (error) return std::unexpected(reason(error));
  if (!secret) return std::optional<std::string>();
  std::string text(secret);
  secret_password_free(secret);
  return text;
}

std::expected<void, std::string> store(const Entry& entry, const std::string& label, const std::string& secret) {
  const Query query(entry);
  GError* error = nullptr;
  secret_password_storev_sync(query.schema(), query.attributes(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                              secret.c_str(), nullptr, &error);
  if (error) return std::unexpected(reason(error));
  return {};
}

std::expected<void, std::string> clear(const Entry& entry) {
  const Query query(entry);
  GError* error = nullptr;
  secret_password_clearv_sync(query.schema(), query.attributes(), nullptr, &error);
  if (error) return std::unexpected(reason(error));
  return {};
}

}  // namespace keychain
