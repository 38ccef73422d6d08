#pragma once
// The guided Live Zovuzo set-up's managed state, idle: no set-up thread, no
// action channel, an empty log. The set-up itself is later work.
namespace tls {

class Setup {};

}  // namespace tls
