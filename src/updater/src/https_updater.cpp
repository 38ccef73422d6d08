/*
 * Asks one https endpoint for a JSON description of the newest version, then fetches, verifies and
 * installs the package that the description names. check() keeps the description in checked_, and
 * download_and_install() works only from that kept copy, so a successful check has to come first.
 * From there the path splits: an install made by a Debian package gets the .deb and the package
 * manager, while an install folder gets a package that is unpacked beside it and swapped in. Both
 * paths share download() and verify(), and nothing is unpacked or handed on before verify()
 * succeeds.
 */
#include "updater/https_updater.hpp"

#include <sys/utsname.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "api/checked_fetch.hpp"
#include "api/url.hpp"
#include "json/json.hpp"
#include "updater/install_folder.hpp"
#include "updater/minisign.hpp"
#include "updater/package_install.hpp"
#include "scratch.hpp"
#include "updater/unpack.hpp"
#include "updater/version.hpp"

namespace updater {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;

// The error texts in check() and download() spell these two caps out as 64 KiB and 1 GiB, so a
// changed cap needs its text changed too.
constexpr std::uint64_t kDescriptionCap = 64 * 1024;
constexpr std::uint64_t kPackageCap = std::uint64_t{1} << 30;
constexpr std::chrono::hours kDownloadTimeLimit{1};
// The leading space matters: this is appended straight to expected_comment(), giving for example
// "zarnell-studio 1.5.0 linux-x86_64 deb".
constexpr std::string_view kDebComment = " deb";

// A signed package at an https address.
struct Signed {
  std::string url;
  // The text of a whole four-line minisign signature file, not just its base64 line.
  std::string signature;
};

// What the update service answers. The top-level url and signature belong to the package for an
// install folder. A description without deb is still valid and fails only when a package install
// asks for it.
struct Description {
  std::string version;
  std::string url;
  std::string signature;
  std::optional<Signed> deb;  // the Debian package of the version, for a package install
};

}  // namespace
}  // namespace updater

// A specialisation of json::shape cannot be declared inside namespace updater, which is why that
// namespace is closed and reopened around these two. Both must come before json::read<Description>
// is used.
template <>
inline constexpr auto json::shape<updater::Signed> =
    json::record("Signed", json::field("url", &updater::Signed::url).required(),
                 json::field("signature", &updater::Signed::signature).required())
        .ignore_unknown();

// Unknown fields are ignored, so the service can add fields without breaking programs that are
// already installed.
template <>
inline constexpr auto json::shape<updater::Description> =
    json::record("Description", json::field("version", &updater::Description::version).required(),
                 json::field("url", &updater::Description::url).required(),
                 json::field("signature", &updater::Description::signature).required(),
                 json::field("deb", &updater::Description::deb))
        .ignore_unknown();

namespace updater {
namespace {

// Gives false for an address that does not parse as well as for another scheme. It is also passed
// to fetch_checked, where a Refused ending is reported as a redirect away from https.
bool is_https(std::string_view address) {
  const auto parsed = api::url::parse(address);
  return parsed && parsed->scheme == "https";
}

// The private methods read checked_ without testing it; download_and_install() makes that test
// once for all of them.
class HttpsUpdater final : public shell::Updater {
 public:
  HttpsUpdater(UpdaterSettings settings, std::string endpoint, PublicKey key)
      : settings_(std::move(settings)), endpoint_(std::move(endpoint)), key_(key), client_(settings_.test_network) {}

  // An empty optional means there is nothing newer, an error means the check itself failed.
  // checked_ is written only at the very end, so neither of these results changes what an earlier
  // check has kept.
  asio::awaitable<std::expected<std::optional<shell::UpdateOffer>, std::string>> check() override {
    const auto running = parse_version(settings_.running_version);
    if (!running) co_return std::unexpected("the running version " + settings_.running_version + " is not three numbers");
    api::http::Request request;
    request.url = endpoint_;
    request.byte_cap = kDescriptionCap;
    const auto reply = co_await api::fetch_checked(client_, std::move(request), is_https);
    if (reply.ending == api::http::Ending::Refused)
      co_return std::unexpected(std::string("the update service redirected to an address that is not https"));
    if (reply.ending == api::http::Ending::OverCap)
      co_return std::unexpected(std::string("the update description is larger than 64 KiB"));
    if (reply.ending != api::http::Ending::Complete)
      co_return std::unexpected(std::string("the update service did not answer"));
    // 204 is the service's way of saying there is no update. It has no body, so it must be handled
    // before the JSON is read.
    if (reply.head.status == 204) co_return std::nullopt;
    if (reply.head.status != 200)
      co_return std::unexpected(fmt::format("the update service answered with status {}", reply.head.status));

    auto description = json::read<Description>(reply.body);
    if (!description) co_return std::unexpected("the update description is invalid: " + description.error().message);
    const auto offered = parse_version(description->version);
    if (!offered) co_return std::unexpected("the offered version " + description->version + " is not three numbers");
    if (!is_https(description->url)) co_return std::unexpected(std::string("the update's address is not https"));
    // Tested for every install, even one that will never use the Debian package: one bad address
    // rejects the whole description.
    if (description->deb && !is_https(description->deb->url))
      co_return std::unexpected(std::string("the update's Debian package address is not https"));
    // An equal version is no update either: running 1.4.2 and offered 1.4.2 ends here.
    if (*offered <= *running) co_return std::nullopt;  // never a downgrade
    // The description is moved from here on, so the offer takes its version from checked_.
    checked_ = std::move(*description);
    co_return shell::UpdateOffer{checked_->version};
  }

  asio::awaitable<std::expected<void, std::string>> download_and_install(const shell::UpdateOffer& offer,
                                                                         OnChunk on_chunk,
                                                                         OnDownloaded on_downloaded) override {
    // A later check may have replaced checked_ with another version. An offer of 1.5.0 is then
    // refused once 1.6.0 is kept, so the user never gets a version other than the one accepted.
    if (!checked_ || checked_->version != offer.version)
      co_return std::unexpected(std::string("this update was not offered by the last check"));
    // Asked before the install folder is looked at, because files that a package manager tracks
    // must not be swapped behind its back.
    if (const auto packaged = package_install_of(settings_.executable))
      co_return co_await install_package(*packaged, on_chunk, on_downloaded);
    // Settled before the download, so a folder that cannot be replaced fails at once and not after
    // up to 1 GiB of traffic.
    const auto folder = install_folder_of(settings_.executable);
    if (!folder) co_return std::unexpected(folder.error());
    auto package = PackageFile::create();
    if (!package) co_return std::unexpected(package.error());

    // download() has closed the file when it succeeds. on_downloaded therefore means that all
    // bytes are saved, not that the signature has been checked.
    if (auto downloaded = co_await download(*package, checked_->url, on_chunk); !downloaded) co_return downloaded;
    on_downloaded();

    // Checking a package of up to 1 GiB and unpacking it block: off the
    // runtime, on a thread of this install's own (the factory does not reach
    // the runtime's blocking pool).
    asio::thread_pool blocking(1);
    // The lambda borrows package and folder by reference. Both live in this coroutine's frame,
    // which stays suspended until install() has ended and then resumes on its own executor, so the
    // pool is not destroyed from its own thread.
    co_return co_await asio::co_spawn(
        blocking,
        [&]() -> asio::awaitable<std::expected<void, std::string>> { co_return install(*package, *folder); },
        asio::use_awaitable);
  }

 private:
  // The newer Debian package, checked like any update, then installed by the
  // package manager. The studio restarts into what it installed.
  asio::awaitable<std::expected<void, std::string>> install_package(const PackageInstall& packaged,
                                                                    const OnChunk& on_chunk,
                                                                    const OnDownloaded& on_downloaded) {
    // There is no fallback to the package for install folders, since this copy belongs to the
    // package manager.
    if (!checked_->deb)
      co_return std::unexpected(fmt::format(
          "{} was installed by the {} package, and the update service offers no Debian package of version {}; "
          "update it with the system's package manager",
          packaged.folder.string(), packaged.package, checked_->version));
    // apt takes a local package only by a path ending in ".deb".
    auto package = PackageFile::create(packaged.package + "_" + checked_->version + ".deb");
    if (!package) co_return std::unexpected(package.error());
    if (auto downloaded = co_await download(*package, checked_->deb->url, on_chunk); !downloaded) co_return downloaded;
    on_downloaded();

    // Besides the verification, the wait for the package manager blocks, and that can include the
    // time a person takes to answer an authorisation prompt.
    asio::thread_pool blocking(1);
    co_return co_await asio::co_spawn(
        blocking,
        [&]() -> asio::awaitable<std::expected<void, std::string>> {
          // Must stay ahead of the hand-over, because the installer may run with raised rights.
          if (auto verified = verify(*package, checked_->deb->signature, kDebComment); !verified)
            co_return verified;
          // A command from the settings replaces the system's one; an empty command selects the
          // default.
          const auto& command = settings_.package_installer;
          co_return hand_to_package_manager(command.empty() ? system_package_installer() : command, package->path());
        },
        asio::use_awaitable);
  }

  // The signature must be the configured key's, over these bytes, with the
  // trusted comment naming the offered version, this target and, for a
  // Debian package, " deb": a package of one kind cannot pose as the other.
  std::expected<void, std::string> verify(const PackageFile& package, const std::string& signature,
                                          std::string_view kind) const {
    const auto bytes = package.map();
    if (!bytes) return std::unexpected(bytes.error());
    // The comment comes back only after both signatures held, so its text can be relied on below.
    const auto comment = verify_signature(signature, bytes->bytes(), key_);
    if (!comment) return std::unexpected(comment.error());
    // A valid signature alone would also fit an older release or a build for another machine.
    // Comparing the whole comment rules these out: for 1.5.0 on x86-64 with an empty kind, only
    // "zarnell-studio 1.5.0 linux-x86_64" passes.
    if (*comment != expected_comment() + std::string(kind))
      return std::unexpected("the update's signed comment \"" + *comment + "\" does not name version " +
                             checked_->version + " for " + this_target() + (kind.empty() ? "" : " as a Debian package"));
    return {};
  }

  // Streams the body into the package file chunk by chunk, so the package is never held in memory
  // as a whole. The callbacks capture locals by reference, which works because this frame outlives
  // the awaited fetch.
  asio::awaitable<std::expected<void, std::string>> download(PackageFile& package, const std::string& url,
                                                             const OnChunk& on_chunk) {
    api::http::Request request;
    request.url = url;
    request.byte_cap = kPackageCap;
    request.time_limit = kDownloadTimeLimit;
    std::optional<std::uint64_t> size;
    std::string write_error;
    // Returning false stops the transfer, so the body of an error page is not written into the
    // package. The size stays empty when the length is not announced.
    request.on_head = [&](const api::http::Head& head) {
      size = head.content_length();
      return head.status == 200;
    };
    request.on_data = [&](std::string_view chunk) {
      if (auto written = package.append(chunk); !written) {
        // Kept aside because the ending of the fetch cannot tell why on_data stopped it.
        write_error = written.error();
        return false;
      }
      on_chunk(chunk.size(), size);
      return true;
    };
    const auto reply = co_await api::fetch_checked(client_, std::move(request), is_https);
    // Must be tested before the switch: a transfer stopped by a full disk would otherwise be
    // reported by its ending, with a text that hides the real cause.
    if (!write_error.empty()) co_return std::unexpected(write_error);
    switch (reply.ending) {
      case api::http::Ending::Complete:
        break;
      case api::http::Ending::Refused:
        co_return std::unexpected(std::string("the update download redirected to an address that is not https"));
      case api::http::Ending::OverCap:
        co_return std::unexpected(std::string("the update package is larger than 1 GiB"));
      case api::http::Ending::Stopped:
        co_return std::unexpected(fmt::format("the update download answered with status {}", reply.head.status));
      default:
        co_return std::unexpected(std::string("the update download did not finish"));
    }
    if (reply.head.status != 200)
      co_return std::unexpected(fmt::format("the update download answered with status {}", reply.head.status));
    // Closing can still report a failed write, so its result is the result of the download.
    co_return package.finish();
  }

  // Runs on the blocking thread. Each step before swap_in() touches only the fresh folder, so a
  // failure there leaves the installed copy as it was, and the destructor of fresh removes the
  // half-made one.
  std::expected<void, std::string> install(const PackageFile& package, const fs::path& folder) {
    if (auto verified = verify(package, checked_->signature, ""); !verified) return verified;
    auto fresh = FreshFolder::beside(folder);
    if (!fresh) return std::unexpected(fresh.error());
    if (auto unpacked = unpack(package.path(), fresh->path()); !unpacked) return unpacked;
    if (auto complete = check_install_contents(fresh->path()); !complete) return complete;
    if (auto repointed = repoint(fresh->path(), folder); !repointed) return repointed;
    if (auto swapped = swap_in(fresh->path(), folder); !swapped) return swapped;
    // swap_in() has already dealt with what lay at this path after the exchange, so the destructor
    // must not remove it again.
    fresh->release();
    return {};
  }

  std::string expected_comment() const { return "zarnell-studio " + checked_->version + " " + this_target(); }

  UpdaterSettings settings_;
  std::string endpoint_;
  PublicKey key_;
  api::http::Client client_;
  // The last description that was newer than the running version; empty until a check has found
  // one.
  std::optional<Description> checked_;
};

}  // namespace

// Gives "linux-x86_64" on an x86-64 machine. The same text goes into the endpoint and the signed
// comment, so the service and the signing step must use exactly this spelling.
std::string this_target() {
  utsname names{};
  uname(&names);
  return std::string("linux-") + names.machine;
}

// Each updater gets its own copy of the settings. Configuration problems come back as errors when
// the updater is made, before any request is sent.
shell::UpdaterFactory https_updater(UpdaterSettings settings) {
  return [settings = std::move(settings)](const shell::UpdaterConfig& config, std::function<void()>)
             -> std::expected<std::unique_ptr<shell::Updater>, std::string> {
    if (config.public_key.empty())
      return std::unexpected(std::string("this build has no update public key, so it cannot update itself"));
    auto key = decode_public_key(config.public_key);
    if (!key) return std::unexpected(key.error());
    if (config.endpoints.size() != 1)
      return std::unexpected(std::string("this build has no update host, so it cannot update itself"));
    std::string endpoint = config.endpoints.front();
    // Only the first placeholder is filled in: a path "/{{target}}/latest" becomes
    // "/linux-x86_64/latest". An endpoint without one is used as it is.
    if (const auto at = endpoint.find("{{target}}"); at != std::string::npos)
      endpoint.replace(at, std::string_view("{{target}}").size(), this_target());
    if (!is_https(endpoint)) return std::unexpected("the update endpoint is not https: " + endpoint);
    return std::make_unique<HttpsUpdater>(settings, std::move(endpoint), *key);
  };
}

}  // namespace updater
