// Signatures made by the minisign program, checked by our verifier.
#include "updater/minisign.hpp"

#include <gtest/gtest.h>

#include "signing.hpp"
#include "test_support/temp_dir.hpp"

namespace updater {
namespace {

using testing::KeyPair;
using testing::write_text;

// The span points into `text` and copies nothing, so the string must outlive it; a temporary may
// be passed only within the call that uses the span.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Replaces line `index` (0-based) of a signature file.
std::string with_line(const std::string& signature, std::size_t index, const std::string& line) {
  std::vector<std::string> lines;
  std::stringstream in(signature);
  for (std::string each; std::getline(in, each);) lines.push_back(each);
  // at() throws when the signature has too few lines, so a badly built case stops the test instead
  // of passing unnoticed.
  lines.at(index) = line;
  std::string out;
  for (const auto& each : lines) out += each + "\n";
  return out;
}

// Counts from 0 like with_line, so line(good, 1) reads twice and gives the base64 signature under
// the untrusted comment.
std::string line(const std::string& text, std::size_t index) {
  std::stringstream in(text);
  std::string each;
  for (std::size_t i = 0; i <= index; ++i) std::getline(in, each);
  return each;
}

// The line with its first "/" (or, lacking one, its first character) written
// as 0xC9, which a lax decoder reads as "/": the same bytes, spelled another way.
std::string respelled(std::string base64) {
  const auto slash = base64.find('/');
  // Needs a non-empty text, since without a "/" the character at 0 is overwritten.
  base64[slash == std::string::npos ? 0 : slash] = '\xC9';
  return base64;
}

class MinisignTest : public ::testing::Test {
 protected:
  // Declared before `pair` and `file`, which are initialized from it in member order.
  test_support::TempDir dir;
  KeyPair pair{dir.path()};
  std::string package = std::string(5000, 'p') + "the package";
  std::filesystem::path file = dir / "package.tar.gz";
  void SetUp() override { write_text(file, package); }
};

TEST_F(MinisignTest, BothAlgorithmsPassAndGiveTheTrustedComment) {
  const auto key = decode_public_key(pair.setting());
  ASSERT_TRUE(key) << key.error();
  // One public key must check both kinds of signature; the flag only changes how the package is
  // signed.
  for (const bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "Ed" : "ED");
    const auto comment = verify_signature(pair.sign(file, "zarnell-studio 1.2.3 linux-x86_64", legacy),
                                          bytes_of(package), *key);
    ASSERT_TRUE(comment) << comment.error();
    EXPECT_EQ(*comment, "zarnell-studio 1.2.3 linux-x86_64");
  }
}

// Each case spoils one thing and compares the whole error, so a refusal for the wrong reason fails
// too. The case without a trusted comment cuts just after the newline that precedes it, which
// leaves two complete lines.
TEST_F(MinisignTest, TamperedSignaturesAndPackagesAreRefused) {
  const auto key = decode_public_key(pair.setting());
  ASSERT_TRUE(key);
  const std::string good = pair.sign(file, "zarnell-studio 1.2.3 linux-x86_64");
  const std::string legacy = pair.sign(file, "zarnell-studio 1.2.3 linux-x86_64", true);
  std::filesystem::create_directories(dir / "other");
  const KeyPair other(dir / "other");

  std::string changed = package;
  // Turns one 'p' (0x70) into 'q' (0x71): the length stays 5011 bytes, so only the content can
  // give the change away.
  changed[100] ^= 1;
  struct Case {
    const char* name;
    std::string signature;
    std::string data;
    std::string error;
  } cases[] = {
      {"another key", other.sign(file, "zarnell-studio 1.2.3 linux-x86_64"), package,
       "the update is signed with another key"},
      {"one byte changed", good, changed, "the update's signature does not match its package"},
      {"one byte changed, legacy", legacy, changed, "the update's signature does not match its package"},
      {"changed trusted comment", with_line(good, 2, "trusted comment: zarnell-studio 9.9.9 linux-x86_64"), package,
       "the update signature's trusted comment is not signed"},
      {"no trusted comment", good.substr(0, good.find("\ntrusted comment:") + 1), package,
       "the update signature is not a minisign signature file"},
      {"not base64", with_line(good, 1, "R!!"), package, "the update signature is malformed"},
      {"a byte outside ASCII for a base64 digit", with_line(good, 1, respelled(line(good, 1))), package,
       "the update signature is malformed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = verify_signature(c.signature, bytes_of(c.data), *key);
    // Ends the test if the signature passes, because error() may not be read from a result that
    // holds a value.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
  }
}

TEST_F(MinisignTest, PublicKeySettingsThatAreNotOneEd25519Key) {
  const std::string good = pair.setting();
  // 152 is a multiple of four, and so is the 140 left by the cut of 12 below: the shortened
  // setting is still made of whole base64 groups, and has to be refused for what it holds.
  EXPECT_EQ(good.size(), 152u);
  const char* not_minisign = "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldRPQo=";  // "untrusted comment: x\nRWQ=\n"
  // Kept in a variable because the list below holds only its c_str() pointer, which must stay
  // valid through the loop.
  const std::string respelled_key = respelled(good);
  for (const char* bad : {"", "not base64!", "aGVsbG8=", not_minisign, respelled_key.c_str()}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decode_public_key(bad));
  }
  // Cut into the key line itself: the last four characters alone may only
  // hold the file's final newline, depending on the length of the key id.
  EXPECT_FALSE(decode_public_key(good.substr(0, good.size() - 12)));
}

}  // namespace
}  // namespace updater
