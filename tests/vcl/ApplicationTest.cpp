// The application's guard around event handling, the default error box and the message box,
// recorded without a front end and handed to one when attached.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vcl/Dialogs.h"
#include "vcl/FileWatch.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace lindavar {
namespace {

using Kind = ShownBox::Kind;

class FakeWidgetSet : public WidgetSet {
 public:
  void AttachForm(TForm&) override {}
  void ShowMessage(const std::string& text) override { shown.push_back({Kind::kMessage, text}); }
  void ShowErrorBox(const std::string& text) override { shown.push_back({Kind::kError, text}); }
  int Run(TForm& form) override {
    ran = &form;
    return 7;
  }
  std::vector<ShownBox> shown;
  TForm* ran = nullptr;
};

class ApplicationTest : public ::testing::Test {
 protected:
  ApplicationTest() {
    Application().SetWidgetSet(nullptr);
    Application().ClearRecordedBoxes();
  }
  ~ApplicationTest() override {
    Application().SetWidgetSet(nullptr);
    Application().ClearRecordedBoxes();
  }
};

TEST_F(ApplicationTest, DispatchShowsAnEscapingErrorWithTheFullStopRule) {
  struct Case {
    const char* name;
    std::function<void()> handler;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"create error ends in a stop", [] { throw EFCreateError("/x/hosts", "Access is denied."); },
       "Cannot create file \"/x/hosts\". Access is denied."},
      {"write error gets one", [] { throw EWriteError(); }, "Stream write error."},
      {"list error ends in a parenthesis", [] { throw EListError(3); },
       "List index out of bounds (3)"},
      {"conversion error from StrToInt", [] { StrToInt(""); }, "'' is not a valid integer value."},
      {"insert error", [] { throw EOutOfResources(); }, "Unable to insert a line."},
      {"a standard exception's text", [] { throw std::runtime_error("boom"); }, "boom."},
      {"a Chinese message ending in the ideographic stop", [] { throw Exception("保存失败。"); },
       "保存失败。."},
      {"an exception of no known type", [] { throw 42; }, "Unknown error."},
  };
  for (const Case& c : cases) {
    Application().ClearRecordedBoxes();
    Application().Dispatch(c.handler);
    EXPECT_EQ(Application().RecordedBoxes(), (std::vector<ShownBox>{{Kind::kError, c.shown}}))
        << c.name;
  }
}

TEST_F(ApplicationTest, HandlerEndsWhereTheErrorAroseAndTheProgramGoesOn) {
  TButton save("ButtonSeQingWangZhiBaoCun");
  TButton add("ButtonSeQingWangZhiTianJia");
  std::vector<std::string> steps;
  save.OnClick = [&](TObject*) {
    steps.push_back("save");
    throw EWriteError();
  };
  add.OnClick = [&](TObject*) {
    steps.push_back("append");
    save.Click();  // an error of the fired click passes out through this handler
    steps.push_back("count text");
  };
  Application().Dispatch([&] { add.Click(); });
  Application().Dispatch([&] { steps.push_back("next message"); });
  EXPECT_EQ(steps, (std::vector<std::string>{"append", "save", "next message"}));
  EXPECT_EQ(Application().RecordedBoxes(),
            (std::vector<ShownBox>{{Kind::kError, "Stream write error."}}));
}

TEST_F(ApplicationTest, DispatchWithoutErrorShowsNothing) {
  bool ran = false;
  Application().Dispatch([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(Application().RecordedBoxes().empty());
}

TEST_F(ApplicationTest, ShowMessageShowsTheTextAsItIs) {
  ShowMessage("请填写要屏蔽的网址.");
  ShowMessage("搜索关键词不能为空");
  EXPECT_EQ(Application().RecordedBoxes(),
            (std::vector<ShownBox>{{Kind::kMessage, "请填写要屏蔽的网址."},
                                   {Kind::kMessage, "搜索关键词不能为空"}}));
}

TEST_F(ApplicationTest, AttachedFrontEndShowsTheBoxesAndRunsTheForm) {
  FakeWidgetSet widgets;
  Application().SetWidgetSet(&widgets);
  EXPECT_EQ(Application().GetWidgetSet(), &widgets);
  ShowMessage("该词汇已经存在.");
  Application().Dispatch([] { throw EListError(5); });
  Application().ShowException("abc");
  EXPECT_EQ(widgets.shown, (std::vector<ShownBox>{{Kind::kMessage, "该词汇已经存在."},
                                                  {Kind::kError, "List index out of bounds (5)"},
                                                  {Kind::kError, "abc."}}));
  EXPECT_TRUE(Application().RecordedBoxes().empty());
  TForm form("Form1");
  EXPECT_EQ(Application().Run(form), 7);
  EXPECT_EQ(widgets.ran, &form);
}

TEST_F(ApplicationTest, RunWithoutFrontEndFails) {
  TForm form("Form1");
  EXPECT_EQ(Application().Run(form), 1);
}

TEST_F(ApplicationTest, OneApplicationObjectWithItsTitle) {
  EXPECT_EQ(&Application(), &Application());
  Application().SetTitle("Lindavar");
  EXPECT_EQ(Application().Title(), "Lindavar");
}

// Work that waits for the handling to end: at once when none runs, after the outermost
// Dispatch otherwise (an error in the handler included), once per key, and never once cancelled.
TEST_F(ApplicationTest, WorkAfterHandlingWaitsForTheOutermostDispatch) {
  std::vector<std::string> order;
  Application().AfterHandling(&order, [&] {
    EXPECT_TRUE(Application().Handling());  // inside a guard of its own
    order.push_back("at once");
  });
  EXPECT_FALSE(Application().Handling());
  int cancelled_key = 0;
  Application().Dispatch([&] {
    Application().Dispatch([&] {  // a fired click
      Application().AfterHandling(&order, [&] { order.push_back("after"); });
      Application().AfterHandling(&order, [&] { order.push_back("queued twice"); });
      Application().AfterHandling(&cancelled_key, [&] { order.push_back("cancelled"); });
      Application().CancelAfterHandling(&cancelled_key);
      order.push_back("inner");
    });
    order.push_back("outer");
    throw std::runtime_error("ends the handler");
  });
  EXPECT_EQ(order, (std::vector<std::string>{"at once", "inner", "outer", "after"}));
  EXPECT_EQ(Application().RecordedBoxes(),
            (std::vector<ShownBox>{{Kind::kError, "ends the handler."}}));
}

// Without a front end nothing watches; the changes a front end would report run the event
// after the handling, once for all that came during it.
TEST_F(ApplicationTest, AFileWatchsChangesRunItsEventWhenNoHandlingRuns) {
  TFileWatch watch;
  watch.SetPath("/nowhere/hosts");
  EXPECT_FALSE(watch.Watching());
  int changes = 0;
  watch.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &watch);
    ++changes;
  };
  watch.Changed();
  EXPECT_EQ(changes, 1);
  Application().Dispatch([&] {
    watch.Changed();
    watch.Changed();
    EXPECT_EQ(changes, 1);
  });
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace lindavar
