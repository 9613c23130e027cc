// The application's guard around event handling, the default error box and the message box,
// recorded without a front end and handed to one when attached.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// Records the boxes; `while_open` runs while a box or a modal wait is open, as the toolkit's
// own loop would deliver input then.
class FakeWidgetSet : public WidgetSet {
 public:
  void AttachForm(TForm&) override {}
  void ShowMessage(const std::string& text) override {
    shown.push_back({Kind::kMessage, text});
    if (while_open) while_open();
  }
  void ShowErrorBox(const std::string& text) override {
    shown.push_back({Kind::kError, text});
    if (while_open) while_open();
  }
  int Run(TForm& form) override {
    ran = &form;
    return 7;
  }
  bool ModalWait(std::span<const WaitSource> sources, int timeout_ms) override {
    waits.push_back(timeout_ms);
    (void)sources;
    if (while_open) while_open();
    return true;
  }
  std::vector<ShownBox> shown;
  std::vector<int> waits;
  std::function<void()> while_open;
  TForm* ran = nullptr;
};

class ApplicationTest : public ::testing::Test {
 protected:
  ApplicationTest() {
    Application().SetWidgetSet(nullptr);
    Application().ClearRecordedBoxes();
  }
  // Also drops the pointer to a fake that lived in the test body, so that the next test can't
  // reach a dead object.
  ~ApplicationTest() override {
    Application().SetWidgetSet(nullptr);
    Application().ClearRecordedBoxes();
  }
};

// An error text gets a full stop unless it already ends in one or in a closing parenthesis: "boom"
// becomes "boom.", while "(3)" stays. The ideographic stop doesn't count as one, so an ASCII stop
// follows it.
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
    // Boxes pile up in the application, so they are cleared per case to compare against exactly
    // one.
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
  // The two handlers nest: add's fires save's, whose exception unwinds through both up to the
  // Dispatch around add.Click().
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
  // "count text" is missing because the rest of add's handler was skipped; "next message" shows
  // that a later Dispatch still runs its handler.
  EXPECT_EQ(steps, (std::vector<std::string>{"append", "save", "next message"}));
  // One box, though the error crossed two handlers: it is reported where Dispatch catches it, not
  // at each level.
  EXPECT_EQ(Application().RecordedBoxes(),
            (std::vector<ShownBox>{{Kind::kError, "Stream write error."}}));
}

TEST_F(ApplicationTest, DispatchWithoutErrorShowsNothing) {
  bool ran = false;
  Application().Dispatch([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(Application().RecordedBoxes().empty());
}

// One text ends in a stop and the other doesn't, and both come out unchanged: the stop rule is for
// errors only.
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
  // Called directly with plain text, it adds the stop just as Dispatch does for an exception.
  Application().ShowException("abc");
  EXPECT_EQ(widgets.shown, (std::vector<ShownBox>{{Kind::kMessage, "该词汇已经存在."},
                                                  {Kind::kError, "List index out of bounds (5)"},
                                                  {Kind::kError, "abc."}}));
  // An attached front end replaces the recording; a box never goes to both.
  EXPECT_TRUE(Application().RecordedBoxes().empty());
  TForm form("Form1");
  EXPECT_EQ(Application().Run(form), 7);
  EXPECT_EQ(widgets.ran, &form);
}

// Input that arrives while a handler's box or its save's wait is open (a click the toolkit lets
// through, a screen reader's press) is dropped, whichever way the handler got there; the
// program's own fired clicks still run. Afterwards input runs again.
TEST_F(ApplicationTest, InputWhileAHandlersBoxOrWaitIsOpenIsRefused) {
  FakeWidgetSet widgets;
  Application().SetWidgetSet(&widgets);
  std::vector<std::string> steps;
  TButton save("ButtonSeQingWangZhiBaoCun");
  save.OnClick = [&](TObject*) {
    steps.push_back("save waits");
    EXPECT_TRUE(Application().ModalWait({}, 250));
  };
  TButton other("ButtonSearch");
  other.OnClick = [&](TObject*) { steps.push_back("second handler"); };
  struct Case {
    const char* what;
    std::function<void()> handler;
  };
  const std::vector<Case> cases = {
      {"a message box", [] { ShowMessage("该词汇已经存在."); }},
      {"the error box", [] { throw EWriteError(); }},
      {"a fired save's wait", [&] { save.Click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    steps.clear();
    bool refused = false;
    widgets.while_open = [&] {
      EXPECT_TRUE(Application().Busy());
      refused = !Application().DispatchInput([&] { other.Click(); });
    };
    EXPECT_TRUE(Application().DispatchInput(c.handler));
    EXPECT_TRUE(refused);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "second handler"), 0);
    widgets.while_open = nullptr;
    EXPECT_FALSE(Application().Busy());
    EXPECT_TRUE(Application().DispatchInput([&] { other.Click(); }));
    EXPECT_EQ(steps.back(), "second handler");
  }
  EXPECT_EQ(widgets.waits, std::vector<int>{250});
}

// A close asked for during a save's wait runs once the handler that saved has ended, not in
// the middle of it, and once however often it was asked.
TEST_F(ApplicationTest, ACloseAskedForDuringAWaitRunsWhenTheHandlerEnds) {
  FakeWidgetSet widgets;
  Application().SetWidgetSet(&widgets);
  std::vector<std::string> steps;
  const int window = 0;
  widgets.while_open = [&] {
    Application().AfterHandling(&window, [&] { steps.push_back("close"); });
  };
  Application().DispatchInput([&] {
    steps.push_back("save");
    Application().ModalWait({}, -1);
    steps.push_back("count text");
    ShowMessage("Hosts文件已被其他程序修改, 已重新载入.");  // asked again under the box
    steps.push_back("handler ends");
  });
  EXPECT_EQ(steps, (std::vector<std::string>{"save", "count text", "handler ends", "close"}));
}

TEST_F(ApplicationTest, WithoutAFrontEndAModalWaitIsLeftToTheCaller) {
  EXPECT_FALSE(Application().ModalWait({}, 10));
  EXPECT_FALSE(Application().Busy());
}

TEST_F(ApplicationTest, RunWithoutFrontEndFails) {
  TForm form("Form1");
  // With nothing to run the form, Run returns at once with a failing exit code.
  EXPECT_EQ(Application().Run(form), 1);
}

TEST_F(ApplicationTest, OneApplicationObjectWithItsTitle) {
  // Compares addresses: a setting made through one call must be seen through the next.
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
