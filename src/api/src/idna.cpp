/*
 * Converts domains with one ICU UTS #46 instance, opened on first use and shared by later calls.
 * The caller gets no value on failure, whatever the cause.
 */
#include "idna.hpp"

#include <unicode/uidna.h>

namespace api::idna {
namespace {

// Errors the URL Standard does not ask for when it is not strict.
constexpr std::uint32_t kTolerated = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                     UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                     UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// A failed opening is remembered as null too, so every later to_ascii call then gives none.
const UIDNA* uts46() {
  static const UIDNA* idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* made = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    return U_SUCCESS(status) ? made : nullptr;
  }();
  return idna;
}

}  // namespace

std::optional<std::string> to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  // ICU takes the length as int32_t, so a larger size must stop here.
  if (!idna || domain.size() > 0x7FFFFFFF) return std::nullopt;
  std::string out(domain.size() * 4 + 64, '\0');
  while (true) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                                  static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU reports the length it needs; the extra byte leaves room for its
      // terminator, and the conversion runs again.
      out.resize(static_cast<std::size_t>(length) + 1);
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kTolerated) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
}

}  // namespace api::idna
