// The platform's English error texts, and that every error reaches the guard as an Exception.
#include "core/Exceptions.h"

#include <gtest/gtest.h>

namespace lindavar {
namespace {

TEST(ExceptionTextTest, PlatformTexts) {
  EXPECT_EQ(
      EFCreateError("C:\\Windows\\system32\\drivers\\etc\\hosts", "Access is denied").Message(),
      "Cannot create file \"C:\\Windows\\system32\\drivers\\etc\\hosts\". Access is denied");
  EXPECT_EQ(EWriteError().Message(), "Stream write error");
  EXPECT_EQ(EListError(7).Message(), "List index out of bounds (7)");
  EXPECT_EQ(EListError(-1).Message(), "List index out of bounds (-1)");
  EXPECT_EQ(EOutOfResources().Message(), "Unable to insert a line");
}

TEST(ExceptionTextTest, AllAreExceptionsForTheGuard) {
  // The application's guard catches Exception; every platform error must reach it as one.
  EXPECT_THROW(throw EFCreateError("p", "r"), Exception);
  EXPECT_THROW(throw EWriteError(), Exception);
  EXPECT_THROW(throw EListError(0), Exception);
  EXPECT_THROW(throw EConvertError("x"), Exception);
  EXPECT_THROW(throw EOutOfResources(), Exception);
}

}  // namespace
}  // namespace lindavar
