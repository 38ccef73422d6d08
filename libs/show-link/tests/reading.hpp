#pragma once
// What the reading tables share: a row maps an input text to the message it
// reads as, or to the exact error text.
#include <gtest/gtest.h>

#include <expected>
#include <string>

#include "show_link/msg/msg.hpp"

namespace show_link::testing {

using msg::Msg;
using Want = std::expected<Msg, std::string>;

inline Want fails(std::string message) { return std::unexpected(std::move(message)); }

struct ReadCase {
  std::string text;
  Want want;
};

inline void expect_reads(const ReadCase& row) {
  SCOPED_TRACE(row.text);
  const auto got = Msg::from_json(row.text);
  if (row.want) {
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_TRUE(*got == *row.want) << "read as " << got->to_json() << "\nwanted  " << row.want->to_json();
  } else {
    ASSERT_FALSE(got) << "read as " << got->to_json();
    EXPECT_EQ(got.error().message, row.want.error());
  }
}

}  // namespace show_link::testing
