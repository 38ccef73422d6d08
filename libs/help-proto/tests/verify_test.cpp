// Envelopes in, payloads or errors out: the whole acceptance table of signed
// payloads and operations, with keys and signatures made here.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "envelopes.hpp"
#include "help_proto/testing/signer.hpp"
#include "help_proto/verify.hpp"

namespace help_proto {
namespace {

using testing::KeyPair;
using testing::PayloadText;

struct Case {
  std::string name;
  KeyLists keys;
  // The kind the verifier is asked for; a row may make it differ from the envelope's label or from
  // the payload's own kind.
  Kind expected;
  Signed envelope;
  std::optional<Error> error;  // none: accepted
};

class VerifyTest : public ::testing::Test {
 protected:
  KeyPair signer = KeyPair::make();
  KeyPair other = KeyPair::make();
  KeyPair third = KeyPair::make();
  // The first list holds desk keys, the second fix keys. Members initialise in declaration order,
  // so this must stay below signer, whose public key it takes.
  KeyLists desk{{signer.pub}, {}};

  // Signs under the View label whatever the text says, so a row can put a wrong kind or version
  // behind a good signature and reach the payload checks.
  Signed view(const PayloadText& text) const { return signer.envelope(label_of(Kind::View), text.json()); }

  // A view payload padded through its "sid" to exactly `bytes` bytes of JSON.
  Signed view_of_size(std::size_t bytes) const {
    PayloadText text;
    // Cleared first so that the rest of the JSON is measured alone; each "s" then adds one byte. A
    // `bytes` below that size would wrap the unsigned subtraction.
    text.sid.clear();
    text.sid.assign(bytes - text.json().size(), 's');
    return view(text);
  }

  // A properly signed envelope whose payload text is `chars` characters long.
  Signed text_of_length(std::size_t chars) const {
    // Four characters carry three bytes: 2734 * 6 / 8 gives 2050 bytes, which encode as 683 groups
    // of four plus two characters, 2734 again. Lengths of 4k + 1 cannot occur and fail the check
    // below.
    Signed env = view_of_size(chars * 6 / 8);
    EXPECT_EQ(env.payload.size(), chars);
    return env;
  }

  std::vector<Case> cases() const {
    const Signed good = view({});
    // Keeps the good signature although it no longer fits: the rows expect BadEncoding, so
    // encoding must be judged before the signature.
    auto with_payload = [&](std::string payload) { return Signed{std::move(payload), good.sig}; };
    auto with_sig = [&](std::string sig) { return Signed{good.payload, std::move(sig)}; };
    // The signature before encoding, so rows can cut it to 63 bytes or extend it to 65 and still
    // send well-formed base64url; just the length is wrong.
    const std::string raw_sig = signer.sign(signed_bytes(label_of(Kind::View), PayloadText{}.json()));
    PayloadText extra_key, no_iat, negative_max, float_v, repeated, control_kind, v2_control, fix_kind;
    // The tail holds iat as well, so a row that wants to keep iat must write it again, and an
    // empty tail drops it.
    extra_key.tail = R"(,"iat":7,"x":1)";
    no_iat.tail = "";
    negative_max.max = "-1";
    float_v.v = "1.0";
    repeated.tail = R"(,"iat":7,"iat":7)";
    control_kind.kind = "control";
    // Wrong in two ways at once: the expected WrongVersion shows that the version is judged before
    // the kind.
    v2_control.v = "2";
    v2_control.kind = "control";
    fix_kind.kind = "fix";
    const std::string array_form =
        fmt::format(R"([1,"view","s1","u1","{}","{}","",600,7])", testing::kDev, testing::kNonce);
    // Whole groups would leave no unused bits to set and no padding to add. Signatures need no
    // such sample: 64 bytes are 21 groups and one byte over.
    const std::string unpadded_payload = PayloadText{.sid = "s12"}.json();  // not a whole number of 3-byte groups
    EXPECT_NE(unpadded_payload.size() % 3, 0u);
    const Signed odd = view({.sid = "s12"});

    // Two size limits apply: text of 2734 characters is still decoded, then refused for exceeding
    // 2048 bytes, while 2735 characters is already BadEncoding. Of three keys the second is tried
    // and the third is not. The key list follows the expected kind, so an empty one gives
    // NoDeskKey even when the other holds the signer. A payload signed under another label is
    // BadSignature, not WrongKind.
    return {
        {"accepted", desk, Kind::View, good, std::nullopt},
        {"payload text of 2734 bytes is decoded", desk, Kind::View, text_of_length(2734), Error::TooLarge},
        {"payload text of 2735 bytes", desk, Kind::View, text_of_length(2735), Error::BadEncoding},
        {"decoded payload of 2048 bytes", desk, Kind::View, view_of_size(2048), std::nullopt},
        {"decoded payload of 2049 bytes", desk, Kind::View, view_of_size(2049), Error::TooLarge},
        {"payload with = padding", desk, Kind::View, Signed{testing::padded(odd.payload), odd.sig},
         Error::BadEncoding},
        {"payload with +", desk, Kind::View, with_payload(testing::with_first(good.payload, '+')), Error::BadEncoding},
        {"payload with /", desk, Kind::View, with_payload(testing::with_first(good.payload, '/')), Error::BadEncoding},
        {"payload with unused bits set", desk, Kind::View, Signed{testing::with_unused_bit(odd.payload), odd.sig},
         Error::BadEncoding},
        {"signature with = padding", desk, Kind::View, with_sig(testing::padded(good.sig)), Error::BadEncoding},
        {"signature with +", desk, Kind::View, with_sig(testing::with_first(good.sig, '+')), Error::BadEncoding},
        {"signature with /", desk, Kind::View, with_sig(testing::with_first(good.sig, '/')), Error::BadEncoding},
        {"signature with unused bits set", desk, Kind::View, with_sig(testing::with_unused_bit(good.sig)),
         Error::BadEncoding},
        {"signature of 63 bytes", desk, Kind::View, with_sig(testing::base64url(raw_sig.substr(0, 63))),
         Error::BadEncoding},
        {"signature of 65 bytes", desk, Kind::View, with_sig(testing::base64url(raw_sig + "x")), Error::BadEncoding},
        {"empty desk list", KeyLists{{}, {signer.pub}}, Kind::View, good, Error::NoDeskKey},
        {"empty fix list", KeyLists{{signer.pub}, {}}, Kind::Fix,
         signer.envelope(label_of(Kind::Fix), fix_kind.json()), Error::NoDeskKey},
        {"fix payload under the fix list", KeyLists{{}, {signer.pub}}, Kind::Fix,
         signer.envelope(label_of(Kind::Fix), fix_kind.json()), std::nullopt},
        {"only the third key verifies", KeyLists{{other.pub, third.pub, signer.pub}, {}}, Kind::View, good,
         Error::BadSignature},
        {"the second key verifies", KeyLists{{other.pub, signer.pub, third.pub}, {}}, Kind::View, good,
         std::nullopt},
        {"control-signed payload presented as view", desk, Kind::View,
         signer.envelope(label_of(Kind::Control), control_kind.json()), Error::BadSignature},
        {"view payload whose kind is control", desk, Kind::View, view(control_kind), Error::WrongKind},
        {"version 2 with the wrong kind", desk, Kind::View, view(v2_control), Error::WrongVersion},
        {"extra key", desk, Kind::View, view(extra_key), Error::BadPayload},
        {"missing iat", desk, Kind::View, view(no_iat), Error::BadPayload},
        {"negative max", desk, Kind::View, view(negative_max), Error::BadPayload},
        {"v written 1.0", desk, Kind::View, view(float_v), Error::BadPayload},
        {"repeated key", desk, Kind::View, view(repeated), Error::BadPayload},
        {"text after the object", desk, Kind::View,
         signer.envelope(label_of(Kind::View), PayloadText{}.json() + " {}"), Error::BadPayload},
        {"array form", desk, Kind::View, signer.envelope(label_of(Kind::View), array_form), std::nullopt},
    };
  }
};

TEST_F(VerifyTest, EnvelopeTable) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto result = verify_in(c.keys, c.expected, c.envelope);
    if (c.error) {
      // Calling error() on a result that holds a value is undefined, so this must stop the test;
      // the rows after it then do not run.
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *c.error) << fmt::format("got \"{}\"", result.error());
    } else {
      // The streamed text is built only when the expectation fails, so error() is not called on an
      // accepted result.
      EXPECT_TRUE(result.has_value()) << fmt::format("refused with \"{}\"", result.error());
    }
  }
}

TEST_F(VerifyTest, AcceptedPayloadCarriesEveryField) {
  // 4294967295 is 2^32 - 1, which a signed 32-bit max could not hold. Fields not set here come
  // from PayloadText's defaults.
  const auto payload = verify_in(desk, Kind::View, view({.sid = "abc", .max = "4294967295"}));
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(payload->v, 1u);
  EXPECT_EQ(payload->kind, Kind::View);
  EXPECT_EQ(payload->sid, "abc");
  EXPECT_EQ(payload->uid, "u1");
  EXPECT_EQ(payload->dev, testing::kDev);
  EXPECT_EQ(payload->cn, testing::kNonce);
  EXPECT_EQ(payload->fp, "");
  EXPECT_EQ(payload->max, 4294967295u);
  EXPECT_EQ(payload->iat, 7u);
}

// Carries no keys or kind, as each row runs against the same fix list; the label may be a wrong
// one.
struct OpCase {
  std::string name;
  std::string label;
  std::string json;
  std::optional<Error> error;
};

TEST_F(VerifyTest, OperationTable) {
  const KeyLists fix{{}, {signer.pub}};
  const std::string op = R"({"v":1,"sid":"s1","n":3,"op":"app.log","args":{"z":1,"a":[2]}})";
  // A signature under the Fix payload label must not pass for an operation, even from the same
  // key. Repeated keys are refused inside args too.
  const std::vector<OpCase> cases = {
      {"accepted", std::string(kOpLabel), op, std::nullopt},
      {"array form", std::string(kOpLabel), R"([1,"s1",3,"app.log",{}])", std::nullopt},
      {"signed under the payload label", std::string(label_of(Kind::Fix)), op, Error::BadSignature},
      {"version 2", std::string(kOpLabel), R"({"v":2,"sid":"s1","n":3,"op":"app.log","args":{}})",
       Error::WrongVersion},
      {"missing args", std::string(kOpLabel), R"({"v":1,"sid":"s1","n":3,"op":"app.log"})", Error::BadPayload},
      {"repeated key in args", std::string(kOpLabel),
       R"({"v":1,"sid":"s1","n":3,"op":"app.log","args":{"a":1,"a":2}})", Error::BadPayload},
      {"args not an object", std::string(kOpLabel), R"({"v":1,"sid":"s1","n":3,"op":"app.log","args":[]})",
       Error::BadPayload},
  };
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = verify_op_in(fix, signer.envelope(c.label, c.json));
    if (c.error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *c.error);
    } else {
      EXPECT_TRUE(result.has_value()) << fmt::format("refused with \"{}\"", result.error());
    }
  }
  // A valid envelope whose signer is in the desk list: the empty fix list alone makes it
  // NoDeskKey, so desk keys do not count for operations.
  EXPECT_EQ(verify_op_in(KeyLists{{signer.pub}, {}}, signer.envelope(kOpLabel, op)).error(), Error::NoDeskKey);
}

TEST_F(VerifyTest, OperationKeepsItsArgumentsInOrder) {
  // "z" stands before "a", so a reader that sorts keys would swap them and fail below.
  const std::string text = R"({"v":1,"sid":"s1","n":3,"op":"undo","args":{"z":1,"a":2}})";
  const auto op = verify_op_in(KeyLists{{}, {signer.pub}}, signer.envelope(kOpLabel, text));
  ASSERT_TRUE(op.has_value());
  EXPECT_EQ(op->n, 3u);
  EXPECT_EQ(op->op, "undo");
  ASSERT_EQ(op->args.size(), 2u);
  EXPECT_EQ(op->args[0].key, "z");
  EXPECT_EQ(op->args[1].key, "a");
}

// Texts are compared letter for letter, so rewording one in the formatter fails here.
TEST(ErrorText, DisplayFormsInDeclarationOrder) {
  EXPECT_EQ(fmt::format("{}", Error::NoDeskKey), "no desk key");
  EXPECT_EQ(fmt::format("{}", Error::BadEncoding), "bad encoding");
  EXPECT_EQ(fmt::format("{}", Error::BadSignature), "bad signature");
  EXPECT_EQ(fmt::format("{}", Error::BadPayload), "bad payload");
  EXPECT_EQ(fmt::format("{}", Error::WrongVersion), "wrong version");
  EXPECT_EQ(fmt::format("{}", Error::WrongKind), "wrong kind");
  EXPECT_EQ(fmt::format("{}", Error::BadField), "bad field");
  EXPECT_EQ(fmt::format("{}", Error::TooLarge), "too large");
}

}  // namespace
}  // namespace help_proto
