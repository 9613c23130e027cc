// The control tree (parents, children, the form's list of its controls), clicks, self-sizing
// labels, the page control's pages and the layout of the status bar's panels.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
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

// A peer that measures captions as a toolkit would: a fixed width per byte and a fixed height,
// and that records the bounds it is told of.
class MeasuringPeer : public ControlPeer {
 public:
  MeasuringPeer(const TControl& control, int per_byte, int height)
      : control_(control), per_byte_(per_byte), height_(height) {}
  void Changed(const ChangeInfo& change) override {
    if (change.what == Change::kBounds) told.push_back({control_.Width(), control_.Height()});
  }
  void* NativeHandle() const override { return nullptr; }
  std::optional<Extent> CaptionExtent() const override {
    return Extent{per_byte_ * static_cast<int>(control_.Caption().size()), height_};
  }
  std::vector<Extent> told;

 private:
  const TControl& control_;
  int per_byte_, height_;
};

TEST(LabelTest, WithoutAScreenTheCaptionIsEstimatedInTheFontsHeight) {
  struct Case {
    const char* caption;
    int font_height;
    Extent extent;
  };
  const Case cases[] = {
      {"Lindavar ver", -12, {72, 12}},        // 12 ASCII characters, half the height each
      {"更新说明:", -12, {54, 12}},           // four Chinese, full height, and a colon
      {"我为人人 人人为我", -29, {247, 29}},  // an odd height: the half rounds up
      {"[检测更新]", 12, {60, 12}},           // a positive height counts as its size
      {"", -12, {0, 12}},                     // empty: no width, a line's height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(EstimateCaptionExtent(c.caption, c.font_height), c.extent);
    TLabel label("Label3");
    TFont font;
    font.pixel_height = c.font_height;
    label.SetFont(font);
    label.SetBounds(16, 24, 0, 0);
    label.SetCaption("a caption before");  // so that an empty one is a change too
    label.SetCaption(c.caption);
    EXPECT_EQ((Extent{label.Width(), label.Height()}), c.extent);
    EXPECT_EQ(label.Left(), 16);  // the place stays
    EXPECT_EQ(label.Top(), 24);
  }
}

TEST(LabelTest, SizeFollowsCaptionAndFontUnlessAutoSizeIsOff) {
  TLabel label("Label4");
  EXPECT_TRUE(label.AutoSize());
  EXPECT_EQ((Extent{label.Width(), label.Height()}), (Extent{0, 12}));  // new: a line, no width
  label.SetCaption("abcd");
  EXPECT_EQ(label.Width(), 24);
  TFont larger;
  larger.pixel_height = -20;
  label.SetFont(larger);
  EXPECT_EQ((Extent{label.Width(), label.Height()}), (Extent{40, 20}));

  label.SetAutoSize(false);
  label.SetBounds(1, 2, 300, 40);
  label.SetCaption("a");
  label.SetFont(TFont{});
  EXPECT_EQ((Extent{label.Width(), label.Height()}), (Extent{300, 40}));
  label.SetAutoSize(true);  // sizes at once
  EXPECT_EQ((Extent{label.Width(), label.Height()}), (Extent{6, 12}));
}

TEST(LabelTest, APeerThatMeasuresDecidesTheSizeFromTheMomentItIsAttached) {
  TLabel label("Label5");
  label.SetCaption("旗下推荐:");  // 13 bytes of UTF-8
  EXPECT_EQ(label.Width(), 54);   // estimated
  auto peer = std::make_unique<MeasuringPeer>(label, 5, 14);
  MeasuringPeer& measuring = *peer;
  label.SetPeer(std::move(peer));
  EXPECT_EQ((Extent{label.Width(), label.Height()}), (Extent{65, 14}));
  label.SetCaption("ab");
  EXPECT_EQ((Extent{label.Width(), label.Height()}), (Extent{10, 14}));
  // The peer heard each new size once, after the bounds were set.
  EXPECT_EQ(measuring.told, (std::vector<Extent>{{65, 14}, {10, 14}}));
  label.SetCaption("cd");  // the same measure: no news
  EXPECT_EQ(measuring.told.size(), 2u);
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
