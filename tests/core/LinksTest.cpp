// Tests of the link labels' addresses: the three shapes, the hosts, and the version text.
#include "core/Links.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lindavar {
namespace {

const std::vector<LinkLabel> kSiteLabels = {
    LinkLabel::kLabel2,  LinkLabel::kLabel6,  LinkLabel::kLabel7,  LinkLabel::kLabel8,
    LinkLabel::kLabel9,  LinkLabel::kLabel10, LinkLabel::kLabel11, LinkLabel::kLabel12,
    LinkLabel::kLabel13, LinkLabel::kLabel14, LinkLabel::kLabel15, LinkLabel::kLabel16,
    LinkLabel::kLabel18,
};

std::vector<LinkLabel> AllLabels() {
  std::vector<LinkLabel> all = kSiteLabels;
  all.push_back(LinkLabel::kLabel19);
  all.push_back(LinkLabel::kLabel20);
  return all;
}

// The host of an "http://host/..." address, or "" when it does not have that form.
std::string HostOf(std::string_view address) {
  constexpr std::string_view kScheme = "http://";
  if (address.substr(0, kScheme.size()) != kScheme) return "";
  address.remove_prefix(kScheme.size());
  return std::string(address.substr(0, address.find('/')));
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

TEST(LinksTest, SiteAddressesHaveTheSiteShape) {
  std::set<std::string> hosts;
  for (LinkLabel label : kSiteLabels) {
    SCOPED_TRACE(static_cast<int>(label));
    const std::string host = HostOf(LinkBase(label));
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(LinkBase(label), "http://" + host + "/?qq=" + std::string(kLinkProgramTag));
    hosts.insert(host);
  }
  // The home site (Label2 and Label6) and eleven further sites, none of them the blocking list.
  EXPECT_EQ(hosts.size(), 12u);
  EXPECT_EQ(HostOf(LinkBase(LinkLabel::kLabel2)), kLinkHomeHost);
  EXPECT_EQ(hosts.count(std::string(kLinkBlockListHost)), 0u);
}

TEST(LinksTest, BlockingListAndDownloadPageShapes) {
  EXPECT_EQ(LinkBase(LinkLabel::kLabel19), "http://" + std::string(kLinkBlockListHost) +
                                               "/?Url=" + std::string(kLinkHomeHost) +
                                               "&qq=" + std::string(kLinkProgramTag));
  EXPECT_EQ(LinkBase(LinkLabel::kLabel20),
            "http://" + std::string(kLinkHomeHost) + "/XiaZai/?cls=12&ver=");
}

TEST(LinksTest, Label2AndLabel6OpenTheSameAddress) {
  EXPECT_EQ(LinkAddress(LinkLabel::kLabel2, "2.0.20100516"),
            LinkAddress(LinkLabel::kLabel6, "2.0.20100516"));
  EXPECT_EQ(LinkAddress(LinkLabel::kLabel2, ""), LinkAddress(LinkLabel::kLabel6, ""));
}

TEST(LinksTest, EveryHostIsUnderTheExampleDomain) {
  EXPECT_TRUE(EndsWith(kLinkHomeHost, ".example"));
  EXPECT_TRUE(EndsWith(kLinkBlockListHost, ".example"));
  for (LinkLabel label : AllLabels()) {
    const std::string host = HostOf(LinkBase(label));
    EXPECT_TRUE(EndsWith(host, ".example")) << host;
  }
}

TEST(LinksTest, ProgramTagIsOneWordOfAsciiLetters) {
  ASSERT_FALSE(kLinkProgramTag.empty());
  for (char c : kLinkProgramTag) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

TEST(LinksTest, DesignVersionEndsEveryAddress) {
  const std::string version = "2.0.20100516";
  EXPECT_TRUE(EndsWith(LinkAddress(LinkLabel::kLabel20, version), "ver=2.0.20100516"));
  for (LinkLabel label : AllLabels()) {
    if (label == LinkLabel::kLabel20) continue;
    const std::string address = LinkAddress(label, version);
    // The qq value is the last one: the program tag followed at once by the version.
    const std::string qq = address.substr(address.rfind("qq=") + 3);
    EXPECT_EQ(qq, std::string(kLinkProgramTag) + version);
  }
}

TEST(LinksTest, VersionTextGoesInUnchanged) {
  const std::vector<std::string> versions = {
      "", "2.0.20100516", "2 0 beta", "1&ver=2", "#top", "a b&c#d%20", "\xD6\xD0\xCE\xC4",
  };
  for (LinkLabel label : AllLabels()) {
    for (const std::string& version : versions) {
      EXPECT_EQ(LinkAddress(label, version), std::string(LinkBase(label)) + version);
    }
  }
  // With the version box emptied each label opens its bare base.
  EXPECT_TRUE(EndsWith(LinkAddress(LinkLabel::kLabel20, ""), "ver="));
  EXPECT_TRUE(
      EndsWith(LinkAddress(LinkLabel::kLabel19, ""), "&qq=" + std::string(kLinkProgramTag)));
}

// Width in pixels of a UTF-8 caption in the 12-pixel song-style font: 6 for an ASCII
// character, 12 for a Chinese one.
int CaptionWidth(std::string_view utf8) {
  int width = 0;
  for (unsigned char c : utf8) {
    if (c < 0x80) width += 6;
    if (c >= 0xE0) width += 12;  // the lead byte of a three-byte character
  }
  return width;
}

TEST(LinksTest, SiteNamesFitTheirPlacesOnTheAboutPage) {
  EXPECT_EQ(LinkSiteName(LinkLabel::kLabel6), "Orvanta");
  EXPECT_EQ(LinkSiteName(LinkLabel::kLabel2), "");
  EXPECT_EQ(LinkSiteName(LinkLabel::kLabel19), "");
  EXPECT_EQ(LinkSiteName(LinkLabel::kLabel20), "");
  // Each row's labels by their left edges; the last one ends at the group box's edge (455).
  struct Place {
    LinkLabel label;
    int left;
    int next_left;
  };
  const std::vector<Place> places = {
      {LinkLabel::kLabel6, 24, 96},    {LinkLabel::kLabel7, 96, 168},
      {LinkLabel::kLabel8, 168, 256},  {LinkLabel::kLabel9, 256, 328},
      {LinkLabel::kLabel10, 328, 384}, {LinkLabel::kLabel11, 384, 455},
      {LinkLabel::kLabel12, 24, 104},  {LinkLabel::kLabel13, 104, 200},
      {LinkLabel::kLabel14, 200, 264}, {LinkLabel::kLabel15, 264, 328},
      {LinkLabel::kLabel16, 328, 392}, {LinkLabel::kLabel18, 392, 455},
  };
  std::set<std::string_view> names;
  for (const Place& place : places) {
    const std::string_view name = LinkSiteName(place.label);
    EXPECT_FALSE(name.empty());
    EXPECT_LE(CaptionWidth(name), place.next_left - place.left - 6) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), places.size());
}

}  // namespace
}  // namespace lindavar
