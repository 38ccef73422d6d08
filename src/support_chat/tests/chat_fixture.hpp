#pragma once
// The studio state over the fake web service, with a token store the test
// fills, and the chat that reaches it.
#include <memory>

#include "api/testing/fake_service.hpp"
#include "library/library.hpp"
#include "support_chat/chat.hpp"
#include "token_store/testing/test_stores.hpp"

namespace support_chat {

using namespace support;  // the chat's records, checks and failures, which its commands build on

class ChatTest : public api::testing::ServiceTest {
 protected:
  void answer(const std::string& path, int status, std::string body) {
    fake.route("api.zarnell.app", std::string(kSupportPath) + path,
               [status, body](const httplib::Request&, httplib::Response& response) {
                 response.status = status;
                 response.set_content(body, "application/json");
               });
  }
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return tasks.run(std::move(task));
  }

  std::shared_ptr<token_store::testing::MemoryStore> store = std::make_shared<token_store::testing::MemoryStore>("device-token");
  std::shared_ptr<library::Zovuzo> studio = std::make_shared<library::Zovuzo>(service, store);
  Chat chat{studio, tasks.context().get_executor()};
};

}  // namespace support_chat