/*
 * Opens clips and decodes their first frame on the way between two command channels, so the
 * receiver gets a play command with either a ready decoder or an error text. Primed hands out that
 * early frame before it goes on with the real decoder.
 */
#include "player_engine/clips/open_clips.hpp"

#include <chrono>

#include <fmt/format.h>

#include "base/log.hpp"

namespace player_engine {

Primed::Result Primed::next_frame() {
  // The outer optional says whether the early result is still waiting; the inner one may itself be
  // empty and is passed on as it is.
  if (first_) {
    std::optional<vcam_core::DecodedFrame> first = std::move(*first_);
    first_.reset();
    return first;
  }
  return decoder_->next_frame();
}

std::expected<void, std::string> Primed::seek(std::uint64_t position_100ns) {
  // The early frame belongs to the position before the seek and must not appear after it.
  first_.reset();
  return decoder_->seek(position_100ns);
}

void open_play(const Opener& opener, Play& play) {
  const auto start = std::chrono::steady_clock::now();
  if (const auto* unopened = std::get_if<Unopened>(&play.media)) {
    auto opened = opener(unopened->path);
    if (opened) play.media = std::move(*opened);
    else play.media = std::move(opened.error());
  }
  // Also reached by a decoder opened just above, since media was replaced; an error text skips
  // this block.
  if (auto* decoder = std::get_if<DecoderPtr>(&play.media)) {
    auto first = (*decoder)->next_frame();
    if (first) play.media = DecoderPtr(std::make_shared<Primed>(std::move(*decoder), std::move(*first)));
    else play.media = std::move(first.error());  // the decoder is dropped with it
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  base::log_info(fmt::format("clip opened in {} ms", ms.count()));
}

// Other commands pass through unchanged and in order, so a slow open also holds back whatever
// follows it.
void open_clips(const Opener& opener, CmdChannel& in, CmdChannel& out) {
  while (std::optional<Cmd> cmd = in.recv()) {
    if (auto* play = std::get_if<Play>(&*cmd)) open_play(opener, *play);
    if (!out.send(std::move(*cmd))) break;  // the compose thread is gone
  }
  out.close();
  in.close();
}

}  // namespace player_engine
