// Numbers read from text as the Pascal runtime's Val reads them: the
// configuration's count and the pipe codes' colours depend on every edge.
#include "values/pascal_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace drvn::platform {
namespace {

TEST(PascalNumber, ConvertsOnlyWholeTokensWithinThe32BitRange) {
  struct Case {
    std::string_view text;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"007", 7},
      {"+5", 5},
      {"-5", -5},
      {"-0", 0},
      // Blanks before the number are skipped, and only blanks.
      {"  7", 7},
      {" -3", -3},
      {"\t5", std::nullopt},
      {"   ", std::nullopt},
      // Nothing may follow the digits, nor come between sign and digits.
      {"1 ", std::nullopt},
      {"- 3", std::nullopt},
      {"+-1", std::nullopt},
      {"1$", std::nullopt},
      // A digit equal to the base or above it is no digit.
      {"19", 19},
      {"1a", std::nullopt},
      {"1A", std::nullopt},
      {"$1F", 31},
      {"$ff", 255},
      {"$0", 0},
      {"-$10", -16},
      {"+$7FFFFFFF", 2147483647},
      {"$g", std::nullopt},
      {"$-5", std::nullopt},
      // A sign or a "$" alone has no digits.
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"-$", std::nullopt},
      // The signed 32-bit limits and one past each.
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", INT32_MIN},
      {"-2147483649", std::nullopt},
      {"$80000000", std::nullopt},
      {"-$80000000", INT32_MIN},
      {"-$80000001", std::nullopt},
      {"99999999999999999999999", std::nullopt},  // far past, without wrapping round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(ParsePascalNumber(c.text), c.value);
  }
}

}  // namespace
}  // namespace drvn::platform
