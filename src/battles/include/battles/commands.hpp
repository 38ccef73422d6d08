#pragma once
// The battle-deck commands: a preview of what an import would bring, and one
// import step. The web service copies the deck's items one request after
// another; the step whose reply reports nothing left plans the new powers and
// the layout, stores the power list and writes the layout file. Nothing is
// kept between calls.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include <boost/asio/any_io_executor.hpp>

#include "account/tokens.hpp"
#include "battles/records.hpp"
#include "library/library.hpp"
#include "powers/board.hpp"

namespace battles {

struct Context {
  library::Zovuzo& studio;                 // its web API client and token store
  boost::asio::any_io_executor blocking;   // the token store's calls and the layout write run here
  account::Tokens tokens() const { return account::Tokens(studio.token_store, blocking); }
};

// The application data folder, or why it cannot be found.
using DataDir = std::function<std::expected<std::filesystem::path, std::string>()>;

// The deck's set-up; "signed_out" without a token (nothing is sent), the web
// service's errors unchanged, "bad_response" for a reply that is no set-up.
account::Outcome<Setup> fetch_setup(Context context);

account::Outcome<Found> battles_found(Context context);

// One import request. While items are left its progress only; on the last
// reply the new powers are stored as the power editor stores them, and then
// the layout is written: "save_failed" when either fails (powers already
// stored stay stored).
account::Outcome<Step> battles_import(Context context, powers::board::State& board, DataDir data_dir);

}  // namespace battles
