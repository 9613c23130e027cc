// The control tree (parents, children, the form's list of its controls), clicks, the page
// control's pages and the layout of the status bar's panels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace lindavar {
namespace {

std::vector<std::string> NamesOf(const std::vector<TControl*>& controls) {
  std::vector<std::string> names;
  for (const TControl* control : controls) names.push_back(control->Name());
  return names;
}

TEST(ControlTreeTest, SetParentMovesTheControlBetweenParents) {
  TGroupBox first("GroupBox1"), second("GroupBox2");
  TButton button("Button1");
  TLabel label("Label2");
  button.SetParent(&first);
  label.SetParent(&first);
  EXPECT_EQ(NamesOf(first.Controls()), (std::vector<std::string>{"Button1", "Label2"}));
  button.SetParent(&first);  // already there: not added twice
  EXPECT_EQ(first.Controls().size(), 2u);
  button.SetParent(&second);
  EXPECT_EQ(button.Parent(), &second);
  EXPECT_EQ(NamesOf(first.Controls()), std::vector<std::string>{"Label2"});
  EXPECT_EQ(NamesOf(second.Controls()), std::vector<std::string>{"Button1"});
  button.SetParent(nullptr);
  EXPECT_TRUE(second.Controls().empty());
}

TEST(ControlTreeTest, DestroyedChildLeavesItsParent) {
  TGroupBox box("GroupBox1");
  {
    TEdit edit("hostsData");
    edit.SetParent(&box);
    EXPECT_EQ(box.Controls().size(), 1u);
  }
  EXPECT_TRUE(box.Controls().empty());
}

TEST(ControlTreeTest, ChildOutlivingItsParentForgetsIt) {
  auto button = std::make_unique<TButton>("Button1");
  {
    TGroupBox box("GroupBox1");
    button->SetParent(&box);
  }
  EXPECT_EQ(button->Parent(), nullptr);
  button.reset();  // must not reach the destroyed group box
}

TEST(ControlTreeTest, ClickRunsOnClickAtOnceEvenWhenHidden) {
  TButton save("ButtonSeQingWangZhiBaoCun");
  save.SetVisible(false);
  TObject* sender = nullptr;
  int runs = 0;
  save.OnClick = [&](TObject* s) {
    sender = s;
    ++runs;
  };
  save.Click();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(sender, &save);
  TLabel label("Label2");
  label.Click();  // no handler: nothing happens
}

TEST(FormTest, AllControlsParentsBeforeChildrenAndFindControl) {
  TForm form("Form1");
  auto* status = form.Own(std::make_unique<TStatusBar>("StatusBar1"));
  auto* pages = form.Own(std::make_unique<TPageControl>("PageControl1"));
  auto* sheet1 = form.Own(std::make_unique<TTabSheet>("TabSheet1"));
  auto* box = form.Own(std::make_unique<TGroupBox>("GroupBox1"));
  auto* edit = form.Own(std::make_unique<TEdit>("hostsData"));
  auto* list = form.Own(std::make_unique<TListBox>("ListBoxhosts"));
  auto* sheet2 = form.Own(std::make_unique<TTabSheet>("TabSheet2"));
  auto* bevel = form.Own(std::make_unique<TBevel>("Bevel1"));
  auto* loose = form.Own(std::make_unique<TButton>("Unplaced"));
  (void)loose;
  status->SetParent(&form);
  pages->SetParent(&form);
  sheet1->SetParent(pages);
  box->SetParent(sheet1);
  edit->SetParent(box);
  list->SetParent(box);
  sheet2->SetParent(pages);
  bevel->SetParent(sheet2);

  EXPECT_EQ(
      NamesOf(form.AllControls()),
      (std::vector<std::string>{"StatusBar1", "PageControl1", "TabSheet1", "GroupBox1", "hostsData",
                                "ListBoxhosts", "TabSheet2", "Bevel1", "Unplaced"}));
  EXPECT_EQ(form.FindControl("ListBoxhosts"), list);
  EXPECT_EQ(form.FindControl("Bevel1"), bevel);
  EXPECT_EQ(form.FindControl("listboxhosts"), nullptr);  // names are exact
  EXPECT_EQ(form.FindControl("Nothing"), nullptr);
  EXPECT_EQ(pages->Pages(), (std::vector<TTabSheet*>{sheet1, sheet2}));
  EXPECT_EQ(form.Handle(), nullptr);
}

TEST(StatusBarTest, PanelRightEdges) {
  struct Case {
    const char* name;
    std::vector<int> widths;
    int bar_width;
    std::vector<int> edges;
  };
  const std::vector<Case> cases = {
      {"the count panel spans the bar", {50}, 463, {463}},
      {"sums, the last to the end", {100, 50, 30}, 400, {100, 150, 400}},
      {"the last reaches the end even when narrower", {300, 300}, 400, {300, 400}},
      {"no panels", {}, 463, {}},
  };
  for (const Case& c : cases) {
    TStatusBar bar("StatusBar1");
    for (int width : c.widths) bar.Panels().push_back(TStatusPanel{"", width});
    EXPECT_EQ(bar.PanelRightEdges(c.bar_width), c.edges) << c.name;
  }
}

TEST(StatusBarTest, AtMost128PanelsAreLaidOut) {
  TStatusBar bar("StatusBar1");
  bar.Panels().resize(130, TStatusPanel{"", 10});
  const std::vector<int> edges = bar.PanelRightEdges(5000);
  ASSERT_EQ(edges.size(), 128u);
  EXPECT_EQ(edges[0], 10);
  EXPECT_EQ(edges[126], 1270);
  EXPECT_EQ(edges[127], 5000);
}

}  // namespace
}  // namespace lindavar
