/*
 * Checks both directions of the speech service's JSON without a network: the start message that
 * `config_json` writes and the responses that `parse` reads. The start message is compared as
 * exact text, so the order of the keys and the absence of optional ones count as much as the
 * values. `parse` gives either a response or an error with a message; the tests cover defaults,
 * the object and array forms, refused input and repeated keys.
 */
#include "live_captions/soniox.hpp"

#include <gtest/gtest.h>

namespace live_captions::soniox {
namespace {

TEST(StartMessage, IsByteForByteTheFixedText) {
  Options off;
  // Switching detection off also takes `max_endpoint_delay_ms` out of the message, not only the
  // flag to false.
  off.endpoint_detection = false;
  Options translated;
  // Hints and translation have no default text: their keys appear only when set, after all the
  // others.
  translated.language_hints = {"en", "de"};
  translated.translation_target = "fr";
  struct Case {
    const char* name;
    Options options;
    std::string_view text;
  };
  const Case cases[] = {
      {"defaults", {},
       R"({"model":"stt-rt-v6","audio_format":"pcm_s16le","sample_rate":16000,"num_channels":1,)"
       R"("enable_language_identification":true,"enable_endpoint_detection":true,"max_endpoint_delay_ms":1000})"},
      {"endpoint detection off", off,
       R"({"model":"stt-rt-v6","audio_format":"pcm_s16le","sample_rate":16000,"num_channels":1,)"
       R"("enable_language_identification":true,"enable_endpoint_detection":false})"},
      {"hints and target", translated,
       R"({"model":"stt-rt-v6","audio_format":"pcm_s16le","sample_rate":16000,"num_channels":1,)"
       R"("enable_language_identification":true,"enable_endpoint_detection":true,"max_endpoint_delay_ms":1000,)"
       R"("language_hints":["en","de"],"translation":{"type":"one_way","target_language":"fr"}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(config_json(c.options), c.text) << c.name;
}

TEST(ResponseReader, ReadsFieldsAndDefaults) {
  auto only_finished = parse(R"({"finished": true})");
  ASSERT_TRUE(only_finished) << only_finished.error().message;
  EXPECT_TRUE(only_finished->finished);
  EXPECT_TRUE(only_finished->tokens.empty());
  EXPECT_FALSE(only_finished->final_audio_proc_ms);
  EXPECT_FALSE(only_finished->total_audio_proc_ms);

  // An optional number may be null or absent with the same result. Unknown keys are skipped even
  // when they hold nested values, blanks after the closing brace are allowed, and 65535 is the
  // largest error code that fits.
  auto full = parse(R"({"tokens":[{"start_ms":null,"end_ms":40,"language":"en","future":[1,{"a":2}]},)"
                    R"({"text":"Hi","is_final":true,"translation_status":"translation"}],)"
                    R"("final_audio_proc_ms":120,"total_audio_proc_ms":null,"error_code":65535,)"
                    R"("error_message":"slow down","extra":{}} )"
                    "\n\t");
  ASSERT_TRUE(full) << full.error().message;
  ASSERT_EQ(full->tokens.size(), 2u);
  // The first token has neither `text` nor `is_final`, so both take their defaults.
  EXPECT_EQ(full->tokens[0].text, "");
  EXPECT_FALSE(full->tokens[0].is_final);
  EXPECT_FALSE(full->tokens[0].start_ms);
  EXPECT_EQ(full->tokens[0].end_ms, 40u);
  EXPECT_EQ(full->tokens[0].language, "en");
  EXPECT_EQ(full->tokens[1].text, "Hi");
  EXPECT_TRUE(full->tokens[1].is_final);
  EXPECT_EQ(full->tokens[1].translation_status, "translation");
  EXPECT_EQ(full->final_audio_proc_ms, 120u);
  EXPECT_FALSE(full->total_audio_proc_ms);
  EXPECT_EQ(full->error_code, 65535u);
  EXPECT_EQ(full->error_message, "slow down");
}

TEST(ResponseReader, ReadsTheArrayFormOfSixValues) {
  // Values are found by position here: in a token the text is first, the start second and the
  // final flag fourth, and in the response the total is third, hence 20.
  auto response = parse(R"([[["a",1,2,true,"en",null]],10,20,false,null,null])");
  ASSERT_TRUE(response) << response.error().message;
  ASSERT_EQ(response->tokens.size(), 1u);
  EXPECT_EQ(response->tokens[0].text, "a");
  EXPECT_EQ(response->tokens[0].start_ms, 1u);
  EXPECT_TRUE(response->tokens[0].is_final);
  EXPECT_EQ(response->total_audio_proc_ms, 20u);
}

TEST(ResponseReader, RefusesWhatIsNotAResponse) {
  // Null is refused for text, flags and the token list, although the times accept it. Numbers must
  // be whole, not negative and within range: 65536 is one too many for the error code. An array
  // form needs exactly six values, so five and seven are refused both for a token and for a
  // response.
  const std::string_view refused[] = {
      R"({"tokens":[{"start_ms":12.5}]})",
      R"({"tokens":[{"end_ms":-1}]})",
      R"({"error_code":65536})",
      R"({"finished":"yes"})",
      R"({"tokens":[{"text":null}]})",
      R"({"tokens":[{"is_final":null}]})",
      R"({"tokens":null})",
      R"({"finished":null})",
      R"({"finished":true} x)",
      R"([[],1,2,false,null,null,7])",
      R"([[],1,2,false,null])",
      R"([])",
      R"({"tokens":[["a",1,2,true,"en"]]})",
      R"([[["a",1,2,true,"en",null,0]],1,2,false,null,null])",
      R"("tokens")",
  };
  for (std::string_view text : refused) EXPECT_FALSE(parse(text)) << text;
}

TEST(ResponseReader, ARepeatedKeyIsNamed) {
  auto twice = parse(R"({"tokens":[],"tokens":[]})");
  ASSERT_FALSE(twice);
  EXPECT_NE(twice.error().message.find("tokens"), std::string::npos) << twice.error().message;
  auto inner = parse(R"({"tokens":[{"text":"a","text":"b"}]})");
  ASSERT_FALSE(inner);
  // The backquotes make sure that the key itself is named, and that the word "text" elsewhere in
  // the message does not satisfy the check.
  EXPECT_NE(inner.error().message.find("`text`"), std::string::npos) << inner.error().message;
}

}  // namespace
}  // namespace live_captions::soniox
