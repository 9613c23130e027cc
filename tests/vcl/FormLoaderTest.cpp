// The form loader: controls made from layout records under their parents, edit texts given to
// the converter, labels bound to the controls they name, and the layouts it refuses.
#include "vcl/FormLoader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

// Each record names only the settings that differ from the defaults, as the program's layout does.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace lindavar {
namespace {

// The brackets make conversion visible: "typed" comes out as "<typed>", so a test can tell text
// that went through the converter from text that LoadForm stored as it was.
std::string Shouted(std::string_view utf8) { return "<" + std::string(utf8) + ">"; }

TEST(FormLoaderTest, MakesEachControlUnderItsParentWithItsSettings) {
  TForm form("Form1");
  const FormLayout layout{.name = "Form1", .caption = "caption", .client_width = 40};
  // A parent's record has to come before its children's, as Pages does before Page. The label may
  // name Box although Box is made after it, so focus controls can only be bound once the records
  // have been turned into controls. List gives no parent and so lands on the form itself.
  const std::vector<ControlLayout> controls = {
      {.name = "Pages", .kind = ControlKind::kPageControl},
      {.name = "Page", .kind = ControlKind::kTabSheet, .parent = "Pages", .active_page = true},
      {.name = "Caption",
       .kind = ControlKind::kLabel,
       .parent = "Page",
       .text = "名",
       .focus_control = "Box"},
      {.name = "Box", .kind = ControlKind::kEdit, .parent = "Page", .text = "typed"},
      {.name = "Notes", .kind = ControlKind::kMemo, .parent = "Page", .text = "notes"},
      {.name = "List", .kind = ControlKind::kListBox, .multi_select = true, .item_height = 20},
  };
  LoadForm(form, layout, controls, Shouted);
  EXPECT_EQ(form.Caption(), "caption");
  EXPECT_EQ(form.ClientWidth(), 40);
  auto* page = dynamic_cast<TTabSheet*>(form.FindControl("Page"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Parent(), form.FindControl("Pages"));
  // The active_page flag stands in the sheet's record, but it takes effect on the page control
  // that holds the sheet.
  EXPECT_EQ(dynamic_cast<TPageControl*>(form.FindControl("Pages"))->ActivePage(), page);
  auto* box = dynamic_cast<TEdit*>(form.FindControl("Box"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Text(), "<typed>");  // the user's code page
  EXPECT_FALSE(box->TextIsUtf8());
  auto* notes = dynamic_cast<TMemo*>(form.FindControl("Notes"));
  ASSERT_NE(notes, nullptr);
  // Unlike the edit's text, the memo's bypasses the converter and is marked as UTF-8. The flag and
  // the text must agree, or a reader would decode the bytes in the wrong encoding.
  EXPECT_EQ(notes->Text(), "notes");
  EXPECT_TRUE(notes->TextIsUtf8());
  EXPECT_EQ(dynamic_cast<TLabel*>(form.FindControl("Caption"))->FocusControl(), box);
  auto* list = dynamic_cast<TListBox*>(form.FindControl("List"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Parent(), &form);
  EXPECT_TRUE(list->MultiSelect());
  EXPECT_EQ(list->ItemHeight(), 20);
}

TEST(FormLoaderTest, RefusesParentsAndNamedControlsThatAreNotThere) {
  struct Case {
    const char* name;
    std::vector<ControlLayout> controls;
  };
  // The first case names a parent that does exist in the list, but only after its child, so the
  // order alone makes it fail. In the second the parent is already made and is refused for its
  // kind.
  const std::vector<Case> cases = {
      {"a parent made after",
       {{.name = "L", .parent = "G"}, {.name = "G", .kind = ControlKind::kGroupBox}}},
      {"a parent that holds nothing",
       {{.name = "B", .kind = ControlKind::kBevel}, {.name = "L", .parent = "B"}}},
      {"a label naming no control", {{.name = "L", .focus_control = "Nowhere"}}},
      {"a form among the controls", {{.name = "F", .kind = ControlKind::kForm}}},
  };
  for (const Case& c : cases) {
    // A new form for each case keeps controls left by a refused load, such as another "L", from
    // affecting the next one.
    TForm form("Form1");
    EXPECT_THROW(LoadForm(form, FormLayout{}, c.controls, Shouted), std::logic_error) << c.name;
  }
}

}  // namespace
}  // namespace lindavar
