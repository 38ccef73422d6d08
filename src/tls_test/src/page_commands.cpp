#include "tls_test/page_commands.hpp"

#include "json/write_record.hpp"
#include "shell/app.hpp"
#include "tls/commands.hpp"
#include "tls_test/fix.hpp"
#include "tls_test/run.hpp"

namespace tls_test {

using namespace router;
using namespace router::kinds;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Live Zovuzo set-up.
  t.push_back(task_command(
      "tls_fix", Windows::App,
      [](tls_test::Pick pick, shell::App& a) -> Task {
        co_return Output{json::to_value(co_await tls_test::tls_fix(a, pick))};
      },
      arg<Record<tls_test::Pick>>("pick"), app));
  t.push_back(main_command(
      "tls_setup_start", Windows::App,
      [](shell::App& a) {
        return to_result(json::to_value(tls::setup_start(a, [&a] { return tls_test::camera_seen(a); }, tls::studio_locations(a))));
      },
      app));
  t.push_back(task_command(
      "tls_test", Windows::App,
      [](tls_test::TestKind kind, shell::App& a) -> Task {
        co_return Output{json::to_value(co_await tls_test::tls_test(a, kind))};
      },
      arg<Record<tls_test::TestKind>>("kind"), app));
  return t;
}

}  // namespace tls_test
