/*
 * Opens packs and decodes frames away from the player, which sends requests and collects replies
 * through shared channels. Two threads each serve one kind of request, so a slow load does not
 * hold up decoding. Without threads, serve_waiting does the same work on the caller's thread.
 */
#include "show_trans/player/workers.hpp"

#include "base/thread.hpp"

namespace show_trans::player {
namespace {

// Serves requests until the request channel is closed or a reply cannot be
// sent (the player is gone).
template <typename Request, typename Reply>
void serve_until_closed(base::Channel<Request>& requests, base::Channel<Reply>& replies) {
  while (auto request = requests.recv())
    if (!replies.send(serve(std::move(*request)))) return;
}

template <typename Request, typename Reply>
std::size_t serve_now(base::Channel<Request>& requests, base::Channel<Reply>& replies) {
  std::size_t served = 0;
  // Takes only what is already waiting and never blocks, as the caller has other work to do.
  while (auto request = requests.try_recv()) {
    replies.send(serve(std::move(*request)));
    ++served;
  }
  return served;
}

}  // namespace

void WorkerChannels::close_all() {
  load_requests.close();
  load_replies.close();
  decode_requests.close();
  decode_replies.close();
}

LoadReply serve(LoadRequest request) {
  auto pack = clip::Pack::open(request.path);
  if (!pack) return {request.clip, std::unexpected(std::move(pack.error()))};
  return {request.clip, std::make_shared<const clip::Pack>(std::move(*pack))};
}

DecodeReply serve(DecodeRequest request) {
  // A missing pack or a failed decode gives ok = false. The buffer goes back either way, so the
  // player can reuse it.
  const bool ok = request.pack && request.pack->decode_into(request.frame, request.buffer).has_value();
  return {request.clip, request.frame, ok, std::move(request.buffer)};
}

std::size_t serve_waiting(WorkerChannels& channels) {
  const std::size_t loads = serve_now(channels.load_requests, channels.load_replies);
  return loads + serve_now(channels.decode_requests, channels.decode_replies);
}

std::expected<std::unique_ptr<Workers>, std::string> Workers::start(std::shared_ptr<WorkerChannels> channels,
                                                                    bool threads) {
  std::unique_ptr<Workers> workers(new Workers(channels));
  // No thread is started here, so requests stay queued until somebody calls serve_waiting.
  if (!threads) return workers;
  // The bodies hold the channels, never the player.
  auto loader = base::spawn_thread("stinger-loader", [channels] {
    serve_until_closed(channels->load_requests, channels->load_replies);
  });
  if (!loader) return std::unexpected("spawn stinger loader");
  workers->loader_ = std::move(*loader);
  auto decoder = base::spawn_thread("stinger-decoder", [channels] {
    serve_until_closed(channels->decode_requests, channels->decode_replies);
  });
  // On failure the destructor of `workers` ends the loader again.
  if (!decoder) return std::unexpected("spawn stinger decoder");
  workers->decoder_ = std::move(*decoder);
  return workers;
}

Workers::~Workers() {
  // Closing comes first: it wakes threads that wait for a request, and without it the joins below
  // would not return. Either thread may be absent, hence the joinable checks.
  channels_->close_all();
  if (loader_.joinable()) loader_.join();
  if (decoder_.joinable()) decoder_.join();
}

}  // namespace show_trans::player
