// The fifteen link labels: each opens its own address, the version text of Edit_Ver appended,
// through the shell with the form's window as owner; the plain labels open nothing.
#include <gtest/gtest.h>

#include <set>

#include "FormDriver.h"
#include "core/Links.h"

namespace lindavar::apptest {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Ties the name by which the form finds a label to the value that selects its address in
// core/Links.h.
struct Link {
  const char* label;
  LinkLabel link;
};

// Label17 is missing on purpose: it is the motto and opens nothing.
constexpr Link kLinks[] = {
    {"Label2", LinkLabel::kLabel2},   {"Label6", LinkLabel::kLabel6},
    {"Label7", LinkLabel::kLabel7},   {"Label8", LinkLabel::kLabel8},
    {"Label9", LinkLabel::kLabel9},   {"Label10", LinkLabel::kLabel10},
    {"Label11", LinkLabel::kLabel11}, {"Label12", LinkLabel::kLabel12},
    {"Label13", LinkLabel::kLabel13}, {"Label14", LinkLabel::kLabel14},
    {"Label15", LinkLabel::kLabel15}, {"Label16", LinkLabel::kLabel16},
    {"Label18", LinkLabel::kLabel18}, {"Label19", LinkLabel::kLabel19},
    {"Label20", LinkLabel::kLabel20},
};

class LinksTest : public FormTest {
 protected:
  // One known entry lets the last test show that clicking links changes neither the list nor the
  // file.
  void SetUp() override { StartWithFile("127.0.0.1 a.com\r\n"); }

  // Reports a wrong name but still returns null, because the fatal assertions of GoogleTest cannot
  // be used in a function that returns a value.
  TLabel* LabelNamed(const char* name) const {
    auto* label = dynamic_cast<TLabel*>(form().FindControl(name));
    EXPECT_NE(label, nullptr) << name;
    return label;
  }
  // The address that clicking the label opened.
  std::string Open(const char* name) {
    // Forgets earlier clicks, so the count of one below belongs to this click alone.
    shell_.ClearOpened();
    ClickLabel(LabelNamed(name));
    EXPECT_EQ(shell_.opened().size(), 1u) << name;
    // The check above does not stop the function; without this return an empty list would be
    // indexed.
    if (shell_.opened().size() != 1) return "";
    EXPECT_EQ(shell_.opened()[0].owner_window, form().Handle());
    return shell_.opened()[0].address;
  }
};

TEST_F(LinksTest, EachLabelOpensItsOwnShapeOfAddressWithTheDesignVersion) {
  for (const Link& link : kLinks) {
    const std::string address = Open(link.label);
    // Compares with the address built by the core function; the checks after it look at the shape
    // itself, so an error inside that function shows up too.
    EXPECT_EQ(address, LinkAddress(link.link, "2.0.20100516")) << link.label;
    EXPECT_THAT(address, StartsWith("http://"));
    const std::string label = link.label;
    if (label == "Label20") {
      EXPECT_THAT(address, EndsWith("/XiaZai/?cls=12&ver=2.0.20100516"));
    } else if (label == "Label19") {
      EXPECT_THAT(address, HasSubstr("/?Url="));
      EXPECT_THAT(address, HasSubstr("&qq="));
      EXPECT_THAT(address, EndsWith("2.0.20100516"));
    } else {
      EXPECT_THAT(address, HasSubstr("/?qq=")) << label;
      EXPECT_THAT(address, EndsWith("2.0.20100516")) << label;
    }
  }
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(LinksTest, TheSupportLinkAndTheHomeSiteLinkOpenTheSameAddressAndTheOthersDiffer) {
  EXPECT_EQ(Open("Label2"), Open("Label6"));
  std::set<std::string> sites;
  for (const Link& link : kLinks) {
    if (std::string(link.label) != "Label2") sites.insert(Open(link.label));
  }
  // Fifteen links without Label2 leave 14, and a set keeps equal addresses once, so 14 means that
  // no two agree.
  EXPECT_EQ(sites.size(), 14u);
}

// The characters & and # have a meaning in an address, yet the text is appended as typed, without
// any escaping.
TEST_F(LinksTest, AVersionTypedIntoTheBoxGoesIntoEveryAddressUnchanged) {
  form().PageControl1->SetActivePageFromUser(form().TabSheet2);
  Type(form().Edit_Ver, "3.0 beta&x=#1");
  // The links of both pages are clicked after this, so the version must be kept while its page is
  // not the active one.
  form().PageControl1->SetActivePageFromUser(form().TabSheet1);  // back to the first page
  for (const Link& link : kLinks) {
    const std::string address = Open(link.label);
    EXPECT_EQ(address, LinkAddress(link.link, "3.0 beta&x=#1")) << link.label;
    EXPECT_THAT(address, EndsWith("3.0 beta&x=#1")) << link.label;
  }
}

TEST_F(LinksTest, AnEmptyVersionOpensTheBareBases) {
  Type(form().Edit_Ver, "");
  for (const Link& link : kLinks) {
    EXPECT_EQ(Open(link.label), std::string(LinkBase(link.link))) << link.label;
  }
  EXPECT_THAT(Open("Label20"), EndsWith("ver="));
  // The qq values are the program tag alone: the design version was all that followed them.
  for (const Link& link : kLinks) {
    // Putting the version behind the bare address must give the full one, which shows that it is
    // joined at the very end with nothing between.
    EXPECT_EQ(Open(link.label) + "2.0.20100516", LinkAddress(link.link, "2.0.20100516"))
        << link.label;
  }
}

TEST_F(LinksTest, ThePlainLabelsOpenNothingAndNoLinkTouchesTheEntries) {
  for (TLabel* label :
       {form().Label1, form().Label3, form().Label4, form().Label5, form().Label17}) {
    EXPECT_FALSE(label->OnClick) << label->Name();
    ClickLabel(label);
  }
  // Has to come before the link loop, which fills the record of opened addresses.
  EXPECT_THAT(shell_.opened(), IsEmpty());
  for (const Link& link : kLinks) Open(link.label);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(Saves(), 0);
  EXPECT_EQ(Entries(), std::vector<std::string>{"127.0.0.1 a.com"});
  EXPECT_EQ(form().PageControl1->ActivePage(), form().TabSheet1);
}

}  // namespace
}  // namespace lindavar::apptest
