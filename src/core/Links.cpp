// The bases of the link labels' addresses and the captions of the recommended sites.
#include "core/Links.h"

#include <array>

namespace lindavar {
namespace {

struct Link {
  LinkLabel label;  // the table follows the enumeration's order, checked below
  std::string_view base;
  std::string_view site_name;
};

// Site addresses are "http://" host "/?qq=" tag, so that the version text lengthens the qq
// value; the blocking list names the home site by its host alone; the download page takes the
// version text as the whole ver value. The parts are spelled out so that each address reads
// as it is sent (the tests check them against kLinkHomeHost, kLinkBlockListHost and the tag).
constexpr std::array<Link, kLinkLabelCount> kLinks = {{
    {LinkLabel::kLabel2, "http://www.orvanta.example/?qq=Lindavar", ""},
    {LinkLabel::kLabel6, "http://www.orvanta.example/?qq=Lindavar", "Orvanta"},
    {LinkLabel::kLabel7, "http://www.qingfeng.example/?qq=Lindavar", "清风软件"},
    {LinkLabel::kLabel8, "http://www.xinghe.example/?qq=Lindavar", "星河导航"},
    {LinkLabel::kLabel9, "http://www.yunfan.example/?qq=Lindavar", "云帆下载"},
    {LinkLabel::kLabel10, "http://www.qingning.example/?qq=Lindavar", "青柠游戏"},
    {LinkLabel::kLabel11, "http://www.mochi.example/?qq=Lindavar", "墨池书屋"},
    {LinkLabel::kLabel12, "http://www.lanjing.example/?qq=Lindavar", "蓝鲸论坛"},
    {LinkLabel::kLabel13, "http://www.songguo.example/?qq=Lindavar", "松果学堂"},
    {LinkLabel::kLabel14, "http://www.zhuying.example/?qq=Lindavar", "竹影影视"},
    {LinkLabel::kLabel15, "http://www.zhiqiu.example/?qq=Lindavar", "知秋问答"},
    {LinkLabel::kLabel16, "http://www.feiniao.example/?qq=Lindavar", "飞鸟图库"},
    {LinkLabel::kLabel18, "http://www.qingchuan.example/?qq=Lindavar", "晴川工具"},
    {LinkLabel::kLabel19, "http://www.hostsguard.example/?Url=www.orvanta.example&qq=Lindavar", ""},
    {LinkLabel::kLabel20, "http://www.orvanta.example/XiaZai/?cls=12&ver=", ""},
}};

constexpr bool InEnumerationOrder() {
  for (int i = 0; i < kLinkLabelCount; ++i) {
    if (static_cast<int>(kLinks[i].label) != i) return false;
  }
  return true;
}
static_assert(InEnumerationOrder(), "kLinks must list the labels in the order of LinkLabel");

const Link& Find(LinkLabel label) { return kLinks.at(static_cast<std::size_t>(label)); }

}  // namespace

std::string_view LinkBase(LinkLabel label) { return Find(label).base; }

std::string_view LinkSiteName(LinkLabel label) { return Find(label).site_name; }

std::string LinkAddress(LinkLabel label, std::string_view version_text) {
  const std::string_view base = LinkBase(label);
  std::string address;
  address.reserve(base.size() + version_text.size());
  address += base;
  address += version_text;
  return address;
}

}  // namespace lindavar
