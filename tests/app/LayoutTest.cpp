// The main window as designed: the form's properties, every control's place, text, tab order,
// visibility, font and settings, and the events bound to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "FormDriver.h"
#include "app/Layout.h"
#include "platform/Platform.h"

namespace lindavar::apptest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// As a width, 0 can stand for "not fixed" because no control is expected to be that narrow; the
// placement test then asks only for a width above 0. The height of such a label is still compared
// exactly.
constexpr int kAuto = 0;           // a label sized to its caption: only its place is fixed
// The null pointer is compared by address, so it stays distinct from "", which demands an empty
// text. A row with this value only has to show some caption that is not empty.
const char* const kAny = nullptr;  // a caption chosen elsewhere (a site's name)

// One expected control. The rows are aggregates filled by position, so a new field has to be added
// to each row at the same place.
struct Placed {
  const char* name;
  ControlKind kind;
  const char* parent;
  int left, top, width, height;
  // The placement test converts this to ANSI before comparing it with an edit box, except for the
  // notes box; captions are compared as UTF-8.
  const char* text;  // caption, or the initial text of an edit box (UTF-8)
  int tab_order;     // -1: none
  // The control's own setting, not whether it can be seen now: the controls of TabSheet2 expect
  // true although the window opens on TabSheet1.
  bool visible;
};

using K = ControlKind;
// The row order is itself expected: it must equal the order of AllControls(), each parent standing
// before its children. Left and top count from the parent's corner, so both group boxes start at
// 0, 0. Fixed label widths follow from the 12-pixel font, 6 for a Latin character and 12 for a
// Chinese one: Label19 has 5 and 8 of them, 30 + 96 = 126. A changed caption therefore needs a new
// width as well.
const Placed kPlaced[] = {
    {"StatusBar1", K::kStatusBar, "Form1", 0, 485, 463, 19, "", -1, true},
    {"PageControl1", K::kPageControl, "Form1", 0, 0, 463, 485, "", 1, true},
    {"TabSheet1", K::kTabSheet, "PageControl1", 4, 23, 455, 458, "Hosts文件编辑", -1, true},
    {"GroupBox1", K::kGroupBox, "TabSheet1", 0, 0, 455, 458, "", 0, true},
    {"Label1", K::kLabel, "GroupBox1", 10, 13, 90, 12, "请输入屏蔽网址:", -1, true},
    // Sized to its caption, seven Latin letters and five Chinese characters, whatever width the
    // design stored for it (108).
    {"Label2", K::kLabel, "GroupBox1", 18, 435, 102, 12, "Orvanta网技术支持", -1, true},
    {"Label19", K::kLabel, "GroupBox1", 168, 435, 126, 12, "恶意网站Hosts屏蔽文件", -1, true},
    {"Label20", K::kLabel, "GroupBox1", 368, 434, 60, 12, "[检测更新]", -1, true},
    {"hostsData", K::kEdit, "GroupBox1", 10, 31, 384, 20, "127.0.0.1 www.***.com", 0, true},
    {"ButtonSeQingWangZhiTianJia", K::kButton, "GroupBox1", 405, 30, 44, 22, "添加", 1, true},
    {"ButtonSeQingWangZhiShanChu", K::kButton, "GroupBox1", 405, 58, 44, 22, "删除", 2, true},
    {"ButtonSeQingWangZhiBaoCun", K::kButton, "GroupBox1", 405, 86, 44, 22, "保存", 3, false},
    {"ButtonJiaZai", K::kButton, "GroupBox1", 406, 135, 43, 22, "加载", 4, false},
    {"EditSearch", K::kEdit, "GroupBox1", 10, 223, 304, 20, "", 5, true},
    {"ButtonSearch", K::kButton, "GroupBox1", 317, 220, 75, 25, "搜索", 6, true},
    {"ListBoxSearch", K::kListBox, "GroupBox1", 10, 247, 384, 177, "", 7, true},
    {"Button1", K::kButton, "GroupBox1", 403, 248, 43, 22, "删除", 8, true},
    {"ListBoxSearchNum", K::kListBox, "GroupBox1", 404, 272, 41, 145, "", 9, false},
    {"EditNum", K::kEdit, "GroupBox1", 400, 384, 49, 20, "", 10, false},
    {"ListBoxhosts", K::kListBox, "GroupBox1", 10, 56, 384, 161, "", 11, true},
    {"TabSheet2", K::kTabSheet, "PageControl1", 4, 23, 455, 458, "关于我们", -1, true},
    {"GroupBox2", K::kGroupBox, "TabSheet2", 0, 0, 455, 458, "", 0, true},
    {"Label3", K::kLabel, "GroupBox2", 16, 24, 72, 12, "Lindavar ver", -1, true},
    {"Edit_Ver", K::kEdit, "GroupBox2", 136, 21, 97, 20, "2.0.20100516", 0, true},
    {"Bevel1", K::kBevel, "GroupBox2", 16, 56, 418, 9, "", -1, true},
    {"Label4", K::kLabel, "GroupBox2", 16, 72, 54, 12, "更新说明:", -1, true},
    {"Memo_Updatelog", K::kMemo, "GroupBox2", 16, 91, 417, 129,
     "1.修正了个别时候无法读取hosts文件的情况\r\n2.美化了程序皮肤\r\n3.加入了多选删除", 1, true},
    {"Label5", K::kLabel, "GroupBox2", 16, 232, 54, 12, "旗下推荐:", -1, true},
    {"Label6", K::kLabel, "GroupBox2", 24, 256, kAuto, 12, "Orvanta", -1, true},
    {"Label7", K::kLabel, "GroupBox2", 96, 256, kAuto, 12, kAny, -1, true},
    {"Label8", K::kLabel, "GroupBox2", 168, 256, kAuto, 12, kAny, -1, true},
    {"Label9", K::kLabel, "GroupBox2", 256, 256, kAuto, 12, kAny, -1, true},
    {"Label10", K::kLabel, "GroupBox2", 328, 256, kAuto, 12, kAny, -1, true},
    {"Label11", K::kLabel, "GroupBox2", 384, 256, kAuto, 12, kAny, -1, true},
    {"Label12", K::kLabel, "GroupBox2", 24, 280, kAuto, 12, kAny, -1, true},
    {"Label13", K::kLabel, "GroupBox2", 104, 280, kAuto, 12, kAny, -1, true},
    {"Label14", K::kLabel, "GroupBox2", 200, 280, kAuto, 12, kAny, -1, true},
    {"Label15", K::kLabel, "GroupBox2", 264, 280, kAuto, 12, kAny, -1, true},
    {"Label16", K::kLabel, "GroupBox2", 328, 280, kAuto, 12, kAny, -1, true},
    {"Label18", K::kLabel, "GroupBox2", 392, 280, kAuto, 12, kAny, -1, true},
    {"Bevel2", K::kBevel, "GroupBox2", 16, 297, 417, 7, "", -1, true},
    {"Label17", K::kLabel, "GroupBox2", 88, 328, 247, 29, "我为人人 人人为我", -1, true},
};

// Each test gets a newly started form and only reads it, so the tests can run in any order.
class LayoutTest : public FormTest {
 protected:
  // Without a hosts file the lists and the count panel stay empty, and what the tests see comes
  // from the design rather than from loaded data.
  void SetUp() override { StartWithoutFile(); }
};

TEST_F(LayoutTest, TheFormIsAFixedWindowCentredOnTheDesktop) {
  EXPECT_EQ(form().Name(), "Form1");
  EXPECT_EQ(form().Caption(), "Lindavar 2010 V2.0");
  EXPECT_EQ(form().ClientWidth(), 463);
  // The height is the page control's 485 plus the status bar's 19; a change to any one of the
  // three numbers must be matched in the others.
  EXPECT_EQ(form().ClientHeight(), 504);
  // The single border cannot be dragged, and the missing maximize icon below closes the other way
  // to resize. The controls stand at fixed places, so the size has to stay fixed too.
  EXPECT_EQ(form().BorderStyle(), TFormBorderStyle::bsSingle);
  EXPECT_TRUE(form().BorderIcons().system_menu);
  EXPECT_TRUE(form().BorderIcons().minimize);
  EXPECT_FALSE(form().BorderIcons().maximize);
  EXPECT_EQ(form().Position(), TFormPosition::poDesktopCenter);
  EXPECT_EQ(form().Color(), clBtnFace);
  EXPECT_EQ(form().Font().name, "宋体");
  // The same 12 returns as the height of the ordinary labels and of the list rows, so a change
  // here moves those expectations too.
  EXPECT_EQ(form().Font().pixel_height, 12);
  EXPECT_EQ(form().Font().charset, TFontCharset::kAnsi);
  EXPECT_EQ(form().Font().color, clWindowText);
  EXPECT_FALSE(form().Font().bold || form().Font().italic || form().Font().underline);
}

// Works in two passes: first the names of all controls as one ordered list, then each row's
// properties looked up by name.
TEST_F(LayoutTest, EveryControlStandsInItsPlaceWithItsTextTabOrderAndVisibility) {
  std::vector<std::string> in_order;
  for (const TControl* control : form().AllControls()) in_order.push_back(control->Name());
  std::vector<std::string> expected_order;
  for (const Placed& p : kPlaced) expected_order.push_back(p.name);
  // Comparing whole lists also catches a control that the table does not know, which the loop
  // below, driven by the table alone, would pass over.
  EXPECT_EQ(in_order, expected_order);

  for (const Placed& p : kPlaced) {
    // Adds the control's name to each failure inside the loop; the bare numbers would not tell
    // which row was wrong.
    SCOPED_TRACE(p.name);
    const TControl* control = form().FindControl(p.name);
    // Stops the test instead of going on, since the lines below read through the pointer. The same
    // holds for the parent.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Kind(), p.kind);
    ASSERT_NE(control->Parent(), nullptr);
    EXPECT_EQ(control->Parent()->Name(), p.parent);
    EXPECT_EQ(control->Left(), p.left);
    EXPECT_EQ(control->Top(), p.top);
    if (p.width == kAuto) {
      EXPECT_GT(control->Width(), 0);
    } else {
      EXPECT_EQ(control->Width(), p.width);
    }
    EXPECT_EQ(control->Height(), p.height);
    EXPECT_EQ(control->TabOrder(), p.tab_order);
    EXPECT_EQ(control->Visible(), p.visible);
    // This has to be asked before p.text is used as a string, because building a std::string from
    // a null pointer is undefined behaviour.
    if (p.text == kAny) {
      EXPECT_FALSE(control->Caption().empty());
    } else if (const auto* edit = dynamic_cast<const TEdit*>(control)) {
      // Edit texts are ANSI bytes; the notes, which no handler reads, keep their UTF-8 text so
      // that they show in any code page.
      const bool notes = edit == form().Memo_Updatelog;
      // Expects true for Memo_Updatelog and false for the other edit boxes, so a flag set on the
      // wrong box fails in either direction.
      EXPECT_EQ(edit->TextIsUtf8(), notes) << edit->Name();
      // The table's text is UTF-8. For an ordinary edit box it is converted with the program's own
      // function, so the expected bytes follow the code page in use.
      EXPECT_EQ(edit->Text(), notes ? std::string(p.text) : platform::Utf8ToAnsi(p.text));
    } else {
      // Reached by what is not an edit box: labels, buttons and tab sheets with their captions,
      // and list boxes, bevels and group boxes with an empty one.
      EXPECT_EQ(control->Caption(), p.text);
    }
  }
}

// The alignments explain the sizes in the table: the bar takes 19 pixels at the bottom and the
// page control fills the remaining 504 - 19 = 485.
TEST_F(LayoutTest, TheFrameFillsTheWindowAndOpensOnTheEditingPage) {
  EXPECT_EQ(form().StatusBar1->Align(), TAlign::alBottom);
  EXPECT_EQ(form().PageControl1->Align(), TAlign::alClient);
  EXPECT_EQ(form().GroupBox1->Align(), TAlign::alClient);
  EXPECT_EQ(form().GroupBox2->Align(), TAlign::alClient);
  // The order matters as well as the membership: the editing page is the first tab.
  EXPECT_THAT(form().PageControl1->Pages(), ElementsAre(form().TabSheet1, form().TabSheet2));
  EXPECT_EQ(form().PageControl1->ActivePage(), form().TabSheet1);
  EXPECT_EQ(form().TabSheet2->ImageIndex(), 1);
}

TEST_F(LayoutTest, TheCountPanelIsOneLoweredLeftAlignedPanelAndTheBarHasNoGrip) {
  // An assertion that ends the test, because the next line takes the first panel and would read
  // past the end of an empty list.
  ASSERT_EQ(form().StatusBar1->Panels().size(), 1u);
  const TStatusPanel& panel = form().StatusBar1->Panels()[0];
  EXPECT_EQ(panel.width, 50);
  EXPECT_EQ(panel.alignment, TAlignment::taLeftJustify);
  EXPECT_EQ(panel.bevel, TStatusPanelBevel::pbLowered);
  EXPECT_EQ(panel.text, "");  // no hosts file here
  EXPECT_FALSE(form().StatusBar1->SizeGrip());
  // The bar is the one control whose font colour differs without being a link or the motto, which
  // is why the font test below leaves it out and it is checked here.
  EXPECT_EQ(form().StatusBar1->Font().color, clBtnText);
}

// Rebuilds the path of the Tab key over the first page from the controls' settings; no key is
// pressed.
TEST_F(LayoutTest, TabRunsFromTheEditBoxThroughTheSearchToTheEntryList) {
  std::vector<const TControl*> stops;
  for (const TControl* control : form().GroupBox1->Controls()) {
    // Leaves out labels, whose order is -1, and the hidden controls with the orders 3, 4, 9 and
    // 10. What remains is 0, 1, 2, 5, 6, 7, 8, 11: the gaps do no harm, since only the sequence
    // counts.
    if (control->Visible() && control->TabOrder() >= 0) stops.push_back(control);
  }
  // Sorting makes the result independent of the order in which Controls() lists them. The orders
  // within the box are all different, so no tie can make the outcome vary.
  std::sort(stops.begin(), stops.end(),
            [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
  std::vector<std::string> names;
  for (const TControl* control : stops) names.push_back(control->Name());
  EXPECT_THAT(
      names, ElementsAre("hostsData", "ButtonSeQingWangZhiTianJia", "ButtonSeQingWangZhiShanChu",
                         "EditSearch", "ButtonSearch", "ListBoxSearch", "Button1", "ListBoxhosts"));
}

// Compares real widths, so it also guards the labels sized to their captions: Label6 starts at 24
// and Label7 at 96, which leaves the first caption 72 pixels at most.
TEST_F(LayoutTest, NoTwoVisibleControlsOfAPageOverlap) {
  // The boxes are taken one at a time because they lie on different pages and their controls'
  // coordinates count from different parents.
  for (const TGroupBox* box : {form().GroupBox1, form().GroupBox2}) {
    std::vector<const TControl*> shown;
    for (const TControl* control : box->Controls()) {
      // Hidden controls may overlap and do: EditNum, from 384 to 404, lies across
      // ListBoxSearchNum, which reaches from 272 to 417.
      if (control->Visible()) shown.push_back(control);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // Starting after i takes each pair once and keeps a control from being compared with itself.
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        const TControl* a = shown[i];
        const TControl* b = shown[j];
        // Two rectangles are apart when one ends before the other begins on at least one axis;
        // touching edges count as apart. EditSearch ends at 10 + 304 = 314 and ButtonSearch begins
        // at 317, so that pair passes on the horizontal axis although their rows overlap.
        const bool apart = a->Left() + a->Width() <= b->Left() ||
                           b->Left() + b->Width() <= a->Left() ||
                           a->Top() + a->Height() <= b->Top() || b->Top() + b->Height() <= a->Top();
        EXPECT_TRUE(apart) << a->Name() << " overlaps " << b->Name();
      }
    }
  }
}

// Checks the exceptions first and notes each in a set, then demands the form's font and the
// default cursor of each control not in it. A label newly made a link must be added here, or the
// second part fails.
TEST_F(LayoutTest, LinkLabelsAreMarkedByColourAndCursorAloneAndTheRestUseTheFormsFont) {
  struct Marked {
    const TLabel* label;
    TColor color;
    TCursor cursor;
  };
  // These three stand on the first page and have colours and cursors of their own; the twelve site
  // labels added below share one style.
  std::vector<Marked> links = {{form().Label2, clBlue, TCursor::crHelp},
                               {form().Label19, clGreen, TCursor::crHandPoint},
                               {form().Label20, clRed, TCursor::crHelp}};
  for (const TLabel* site : {form().Label6, form().Label7, form().Label8, form().Label9,
                             form().Label10, form().Label11, form().Label12, form().Label13,
                             form().Label14, form().Label15, form().Label16, form().Label18}) {
    links.push_back({site, clGreen, TCursor::crHandPoint});
  }
  std::set<const TControl*> marked;
  for (const Marked& link : links) {
    SCOPED_TRACE(link.label->Name());
    // Starts from the form's font and changes the colour alone, so an underline, another size or
    // another face on a link fails the comparison of the whole font.
    TFont expected = form().Font();
    expected.color = link.color;
    EXPECT_EQ(link.label->Font(), expected);
    EXPECT_EQ(link.label->Cursor(), link.cursor);
    marked.insert(link.label);
  }

  TFont motto = form().Font();
  // The motto differs from the form's font in height only; 29 is also the height of the label in
  // the table.
  motto.pixel_height = 29;
  EXPECT_EQ(form().Label17->Font(), motto);
  marked.insert(form().Label17);
  // Its font colour is checked with the count panel; without this line the loop below would fail
  // on it.
  marked.insert(form().StatusBar1);
  for (const TControl* control : form().AllControls()) {
    if (marked.count(control) != 0) continue;
    EXPECT_EQ(control->Font(), form().Font()) << control->Name();
    EXPECT_EQ(control->Cursor(), TCursor::crDefault) << control->Name();
  }
}

TEST_F(LayoutTest, TheListsEditBoxesAndBevelsCarryTheirSettings) {
  EXPECT_TRUE(form().ListBoxhosts->MultiSelect());
  EXPECT_TRUE(form().ListBoxSearch->MultiSelect());
  // The one list without multiple selection is also the hidden one.
  EXPECT_FALSE(form().ListBoxSearchNum->MultiSelect());
  for (const TListBox* list :
       {form().ListBoxhosts, form().ListBoxSearch, form().ListBoxSearchNum}) {
    EXPECT_EQ(list->ItemHeight(), 12) << list->Name();
    // Holds because the fixture starts without a hosts file: the design itself puts no rows into a
    // list.
    EXPECT_EQ(list->Count(), 0u) << list->Name();
  }
  EXPECT_EQ(form().hostsData->ImeName(), "中文 (简体) - 搜狗拼音输入法");
  // Naming the list's type turns both elements into const TEdit*, so the loop does not depend on
  // the two members having the same pointer type.
  for (const TEdit* tiled :
       std::initializer_list<const TEdit*>{form().Edit_Ver, form().Memo_Updatelog}) {
    EXPECT_EQ(tiled->BorderStyle(), TBorderStyle::bsNone) << tiled->Name();
    EXPECT_EQ(tiled->BevelKind(), TBevelKind::bkTile) << tiled->Name();
  }
  EXPECT_TRUE(form().Memo_Updatelog->WordWrap());
  EXPECT_EQ(form().hostsData->BorderStyle(), TBorderStyle::bsSingle);
  EXPECT_EQ(form().Bevel1->Shape(), TBevelShape::bsBottomLine);
  EXPECT_EQ(form().Bevel2->Shape(), TBevelShape::bsBottomLine);
}

// Goes through all labels of the layout, so a label wrongly tied to a control fails just as a
// missing tie does.
TEST_F(LayoutTest, ThreeLabelsNameTheBoxesBesideThemAndNoOtherLabelNamesAControl) {
  const std::map<const TLabel*, const TWinControl*> named = {
      {form().Label1, form().hostsData},
      {form().Label3, form().Edit_Ver},
      {form().Label4, form().Memo_Updatelog}};
  for (const ControlLayout& layout : MainFormControls()) {
    if (layout.kind != ControlKind::kLabel) continue;
    // The cast gives null both for a name the form does not have and for a control that is no
    // label; the assertion below covers the two cases together.
    const auto* label = dynamic_cast<const TLabel*>(form().FindControl(layout.name));
    ASSERT_NE(label, nullptr) << layout.name;
    const auto it = named.find(label);
    // A label missing from the map must have no control at all: a lookup that finds nothing turns
    // into an expected null.
    EXPECT_EQ(label->FocusControl(), it == named.end() ? nullptr : it->second) << layout.name;
  }
}

TEST_F(LayoutTest, NoButtonIsTheDefaultOrTheCancelOneSoEnterAndEscPressNone) {
  // Counted so that the test cannot pass by finding no buttons, in which case the loop would check
  // nothing.
  std::size_t buttons = 0;
  for (const ControlLayout& layout : MainFormControls()) {
    if (layout.kind != ControlKind::kButton) continue;
    ++buttons;
    const auto* button = dynamic_cast<const TButton*>(form().FindControl(layout.name));
    ASSERT_NE(button, nullptr) << layout.name;
    // Checks the layout data first; the two comparisons after it tie the built button to that
    // data, so the failing line tells which side is wrong.
    EXPECT_FALSE(layout.default_button || layout.cancel_button) << layout.name;
    // And the form is built as its layout says.
    EXPECT_EQ(button->Default(), layout.default_button) << layout.name;
    EXPECT_EQ(button->Cancel(), layout.cancel_button) << layout.name;
  }
  EXPECT_EQ(buttons, 6u);  // Add, Delete, Save, Load, Search, and Delete of the found entry
}

// Compares the full list of clickable names, so a handler bound to one control too many fails as
// surely as a forgotten one.
TEST_F(LayoutTest, OnlyTheControlsWithHandlersHaveAClickEvent) {
  EXPECT_TRUE(form().OnCreate);
  std::vector<std::string> clickable;
  for (const TControl* control : form().AllControls()) {
    // OnClick tests as true once something is bound to it; nothing is called here.
    if (control->OnClick) clickable.push_back(control->Name());
  }
  // The order is that of AllControls(), hence the labels of the first page come before its
  // buttons. The 22 names are 15 links, 6 buttons and ListBoxSearch. The hidden buttons for Save
  // and Load are among them, as they keep their handlers; ListBoxhosts has none.
  EXPECT_THAT(clickable, ElementsAreArray({"Label2",
                                           "Label19",
                                           "Label20",
                                           "ButtonSeQingWangZhiTianJia",
                                           "ButtonSeQingWangZhiShanChu",
                                           "ButtonSeQingWangZhiBaoCun",
                                           "ButtonJiaZai",
                                           "ButtonSearch",
                                           "ListBoxSearch",
                                           "Button1",
                                           "Label6",
                                           "Label7",
                                           "Label8",
                                           "Label9",
                                           "Label10",
                                           "Label11",
                                           "Label12",
                                           "Label13",
                                           "Label14",
                                           "Label15",
                                           "Label16",
                                           "Label18"}));
}

// The form offers its controls both as members and by name; this checks that the two ways lead to
// the same objects.
TEST_F(LayoutTest, EveryNamedMemberIsTheControlOfThatName) {
  const std::vector<const TControl*> members = {form().StatusBar1,
                                                form().PageControl1,
                                                form().TabSheet1,
                                                form().TabSheet2,
                                                form().GroupBox1,
                                                form().GroupBox2,
                                                form().Label1,
                                                form().Label2,
                                                form().Label3,
                                                form().Label4,
                                                form().Label5,
                                                form().Label6,
                                                form().Label7,
                                                form().Label8,
                                                form().Label9,
                                                form().Label10,
                                                form().Label11,
                                                form().Label12,
                                                form().Label13,
                                                form().Label14,
                                                form().Label15,
                                                form().Label16,
                                                form().Label17,
                                                form().Label18,
                                                form().Label19,
                                                form().Label20,
                                                form().hostsData,
                                                form().ButtonSeQingWangZhiTianJia,
                                                form().ButtonSeQingWangZhiShanChu,
                                                form().ButtonSeQingWangZhiBaoCun,
                                                form().ButtonJiaZai,
                                                form().EditSearch,
                                                form().ButtonSearch,
                                                form().ListBoxSearch,
                                                form().Button1,
                                                form().ListBoxSearchNum,
                                                form().EditNum,
                                                form().ListBoxhosts,
                                                form().Edit_Ver,
                                                form().Bevel1,
                                                form().Bevel2,
                                                form().Memo_Updatelog};
  std::set<std::string> names;
  for (const TControl* member : members) {
    ASSERT_NE(member, nullptr);
    // Compares addresses, not names: a second control with the same name would not pass.
    EXPECT_EQ(form().FindControl(member->Name()), member);
    names.insert(member->Name());
  }
  // A set drops repeats, so a member pointing at another one's control, or one left out of the
  // list above, makes the count fall short of the 42 rows.
  EXPECT_EQ(names.size(), std::size(kPlaced));
}

}  // namespace
}  // namespace lindavar::apptest
