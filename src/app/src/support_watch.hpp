#pragma once
// How often the support chat's unread watcher asks the service. A test build
// (ZZ_TEST_NETWORK) started with ZZ_TEST_SUPPORT_POLL_MS set asks that often,
// so that a test hears an answer without waiting out the watcher's 10 seconds;
// any other build keeps the watcher's own pace.
#include "support_chat/watch.hpp"

namespace app {

support_chat::Backoff support_watch_pace();

}  // namespace app
