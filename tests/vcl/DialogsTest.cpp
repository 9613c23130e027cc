// What the message box's Ctrl+C copies: the same seven lines whatever the front end.
#include <gtest/gtest.h>

#include <string>

#include "vcl/Dialogs.h"

namespace lindavar {
namespace {

TEST(MessageBoxCopyTextTest, SevenLinesEachEndedByCrLf) {
  const std::string rule(27, '-');
  EXPECT_EQ(MessageBoxCopyText("Lindavar", "该词汇已经存在.", kMessageBoxButton),
            rule + "\r\nLindavar\r\n" + rule + "\r\n该词汇已经存在.\r\n" + rule + "\r\nOK   \r\n" +
                rule + "\r\n");
  // A text of two lines stays as it is: the seven lines are the box's parts, not its text's.
  const std::string two = MessageBoxCopyText("T", "a\r\nb", "OK");
  EXPECT_EQ(two,
            rule + "\r\nT\r\n" + rule + "\r\na\r\nb\r\n" + rule + "\r\nOK   \r\n" + rule + "\r\n");
  EXPECT_EQ(MessageBoxCopyText("", "", ""),
            rule + "\r\n\r\n" + rule + "\r\n\r\n" + rule + "\r\n   \r\n" + rule + "\r\n");
}

}  // namespace
}  // namespace lindavar
