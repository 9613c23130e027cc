// StrToInt and the full-stop rule of the default error box.
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lindavar {
namespace {

TEST(ErrorBoxTextTest, FullStopUnlessTheLastCharacterIsNoHigherThanTheStop) {
  struct Case {
    std::string message;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {".", "."},
      {"abc", "abc."},
      {"12", "12."},
      {")", ")"},
      {"x ", "x "},
      {"。", "。."},  // a multi-byte character always counts as higher
      {"", ""},
      {"-", "-"},  // 45 and 47, on either side of the stop
      {"/", "/."},
      {"a,", "a,"},
      {"Stream write error", "Stream write error."},
      {"List index out of bounds (3)", "List index out of bounds (3)"},
      {"\xA1\xA3", "\xA1\xA3."},  // the ideographic full stop in GBK
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorBoxText(c.message), c.shown) << "message: \"" << c.message << "\"";
  }
}

TEST(StrToIntTest, ConvertsDecimalText) {
  EXPECT_EQ(StrToInt("0"), 0);
  EXPECT_EQ(StrToInt("42"), 42);
  EXPECT_EQ(StrToInt("-17"), -17);
  EXPECT_EQ(StrToInt("2147483647"), 2147483647);
}

TEST(StrToIntTest, RaisesConvertErrorWithTheText) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "'' is not a valid integer value"},
      {"abc", "'abc' is not a valid integer value"},
      {"12x", "'12x' is not a valid integer value"},
      {"99999999999", "'99999999999' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    try {
      StrToInt(c.text);
      ADD_FAILURE() << "no error for \"" << c.text << "\"";
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

}  // namespace
}  // namespace lindavar
