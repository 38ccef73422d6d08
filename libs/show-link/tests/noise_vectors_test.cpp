// Known answers: every XX and IK entry over 25519, ChaChaPoly and BLAKE2s of
// the published Noise test vectors, replayed with both ends ours. The file is
// the one Debian's golang-github-flynn-noise-dev installs (scripts/install-deps).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "show_link/crypto/x25519.hpp"
#include "show_link/noise/handshake_state.hpp"
#include "show_link/noise/known_answer.hpp"

namespace show_link::noise {
namespace {

using testing::from_hex;
using testing::key_from_hex;
using testing::to_hex;

constexpr char kVectorsFile[] = "/usr/share/gocode/src/github.com/flynn/noise/vectors.txt";

// The payload is decoded because it is fed to the cipher. The ciphertext stays hex because it is
// only compared with to_hex() output, which keeps a mismatch readable.
struct Exchange {
  std::vector<std::uint8_t> payload;
  std::string ciphertext;  // hex
};

// `name` is the value of the "handshake" line, `messages` is indexed by the number in the "msg_"
// keys, and the block's other keys land in `fields` undecoded.
struct Entry {
  std::string name;
  std::map<std::string, std::string> fields;
  std::vector<Exchange> messages;
};

// The file is blocks of "key=value" lines, one block an entry.
std::vector<Entry> read_entries(const std::vector<std::string>& wanted) {
  // A file that cannot be opened yields no lines and so no entries. The count check in the test
  // then fails and prints the path.
  std::ifstream in(kVectorsFile);
  std::vector<Entry> entries;
  std::optional<Entry> current;
  // Ends the current block and keeps it only if its name is wanted. The reset matters after the
  // move, as it stops a later call from adding the emptied entry again. With no open block the
  // call does nothing, so repeated blank lines are harmless.
  const auto close = [&] {
    if (current && std::find(wanted.begin(), wanted.end(), current->name) != wanted.end())
      entries.push_back(std::move(*current));
    current.reset();
  };
  for (std::string line; std::getline(in, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      close();
      continue;
    }
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    // A "handshake" line starts an entry and also closes the one before, so blocks need no blank
    // line between them. Keys ahead of the first such line are dropped, since there is no current
    // entry to hold them.
    if (key == "handshake") {
      close();
      current = Entry{value, {}, {}};
    } else if (current && key.starts_with("msg_")) {
      // std::stoul stops at the first character that is not a digit: "msg_1_payload" leaves
      // "1_payload", which gives 1.
      const auto index = std::stoul(key.substr(4));
      // Grows the list to reach the index and never shrinks it, so a message's payload and
      // ciphertext lines may come in either order and still meet in one Exchange.
      current->messages.resize(std::max<std::size_t>(current->messages.size(), index + 1));
      if (key.ends_with("_payload")) current->messages[index].payload = from_hex(value);
      if (key.ends_with("_ciphertext")) current->messages[index].ciphertext = value;
    } else if (current) {
      current->fields[key] = value;
    }
  }
  // The last block may end with the file instead of a blank line.
  close();
  return entries;
}

// The entries give secret keys, while remote_static is a public one, so it is derived here. ASSERT
// macros work only in functions that return void, hence the EXPECT and the fallback value.
crypto::Key x25519_of(const std::string& secret_hex) {
  const auto public_key = crypto::x25519_public(key_from_hex(secret_hex));
  EXPECT_TRUE(public_key);
  return public_key.value_or(crypto::Key{});
}

// The role picks the "init_" or "resp_" keys of the entry. A missing "prologue" counts as empty,
// but another missing field makes at() throw, which GoogleTest reports as a failure.
HandshakeState start(const Entry& entry, Pattern pattern, Role role) {
  const bool initiator = role == Role::Initiator;
  HandshakeOptions options{pattern, role, key_from_hex(entry.fields.at(initiator ? "init_static" : "resp_static")),
                           std::nullopt,
                           from_hex(entry.fields.contains("prologue") ? entry.fields.at("prologue") : "")};
  // In IK the initiator must know the responder's static key before its first message. In XX both
  // static keys travel inside the handshake, so the option stays empty.
  if (pattern == Pattern::IK && initiator) options.remote_static = x25519_of(entry.fields.at("resp_static"));
  auto state = HandshakeState::start(options);
  EXPECT_TRUE(state) << state.error();
  // An ephemeral key is normally random. It has to be fixed to the entry's value before the first
  // write, or the messages could not match the recorded bytes.
  EXPECT_TRUE(KnownAnswerHook::set_ephemeral(
      *state, key_from_hex(entry.fields.at(initiator ? "gen_init_ephemeral" : "gen_resp_ephemeral"))));
  return std::move(*state);
}

// A failed ASSERT returns from this function only, so the remaining entries are still replayed.
// Entries share a protocol name, and the trace tells them apart by prologue and payloads.
void replay(const Entry& entry, Pattern pattern) {
  SCOPED_TRACE(entry.name + (entry.fields.contains("prologue") ? " with prologue" : "") +
               (entry.messages.front().payload.empty() ? "" : " with payloads"));
  HandshakeState initiator = start(entry, pattern, Role::Initiator);
  HandshakeState responder = start(entry, pattern, Role::Responder);
  const std::size_t handshake_messages = pattern == Pattern::XX ? 3 : 2;
  // Strictly more, so that at least one transport message tests the keys from split().
  ASSERT_GT(entry.messages.size(), handshake_messages);

  // Declared outside the loop because the transport loop goes on from the same index.
  std::size_t i = 0;
  for (; i < handshake_messages; ++i) {
    SCOPED_TRACE("handshake message " + std::to_string(i));
    HandshakeState& writer = i % 2 == 0 ? initiator : responder;
    HandshakeState& reader = i % 2 == 0 ? responder : initiator;
    const auto message = writer.write_message(entry.messages[i].payload);
    ASSERT_TRUE(message) << message.error();
    // The reader below gets our own message, so this comparison is what ties the exchange to the
    // recorded bytes.
    EXPECT_EQ(to_hex(*message), entry.messages[i].ciphertext);
    const auto payload = reader.read_message(*message);
    ASSERT_TRUE(payload) << payload.error();
    EXPECT_EQ(*payload, entry.messages[i].payload);
  }
  ASSERT_TRUE(initiator.finished() && responder.finished());
  EXPECT_EQ(initiator.handshake_hash(), responder.handshake_hash());
  // The XX sides learn these keys from the messages, as does the IK responder. The IK initiator
  // was given its key at the start.
  EXPECT_EQ(initiator.remote_static(), x25519_of(entry.fields.at("resp_static")));
  EXPECT_EQ(responder.remote_static(), x25519_of(entry.fields.at("init_static")));

  auto to_responder = initiator.split();
  auto to_initiator = responder.split();
  ASSERT_TRUE(to_responder && to_initiator);
  // Transport messages alternate, the initiator's first.
  for (std::size_t j = 0; i < entry.messages.size(); ++i, ++j) {
    SCOPED_TRACE("transport message " + std::to_string(i));
    // `to_responder` is the initiator's pair and `to_initiator` the responder's, so what one
    // pair's `send` seals the other's `receive` opens. The direction follows j, not i: after XX, i
    // starts at 3, and its parity would pick the responder first. The references let each cipher's
    // message counter carry over to its next turn.
    CipherState& send = j % 2 == 0 ? to_responder->send : to_initiator->send;
    CipherState& receive = j % 2 == 0 ? to_initiator->receive : to_responder->receive;
    const auto sealed = send.encrypt_with_ad({}, entry.messages[i].payload);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(to_hex(*sealed), entry.messages[i].ciphertext);
    const auto opened = receive.decrypt_with_ad({}, *sealed);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, entry.messages[i].payload);
  }
}

struct VectorCase {
  Pattern pattern;
  std::size_t entries;  // the file's count of this protocol's entries
};

class NoiseVectors : public ::testing::TestWithParam<VectorCase> {};

TEST_P(NoiseVectors, EveryEntryReplaysByteForByte) {
  // The protocol name must equal the "handshake" value exactly, so entries with other ciphers,
  // hashes or patterns are left out.
  const auto name = std::string(protocol_name(GetParam().pattern));
  const auto entries = read_entries({name});
  // Half of them carry a prologue, half carry handshake payloads.
  ASSERT_EQ(entries.size(), GetParam().entries) << "entries of " << name << " in " << kVectorsFile;
  for (const Entry& entry : entries) replay(entry, GetParam().pattern);
}

// The last argument names the cases XX and IK, where GoogleTest would otherwise number them.
INSTANTIATE_TEST_SUITE_P(Patterns, NoiseVectors,
                         ::testing::Values(VectorCase{Pattern::XX, 4}, VectorCase{Pattern::IK, 4}),
                         [](const auto& info) { return info.param.pattern == Pattern::XX ? "XX" : "IK"; });

}  // namespace
}  // namespace show_link::noise
