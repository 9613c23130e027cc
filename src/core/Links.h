// The web addresses that the link labels open: a fixed base followed by the version text.
#pragma once

#include <string>
#include <string_view>

namespace lindavar {

// clang-format off
enum class LinkLabel {
  kLabel2, kLabel6, kLabel7, kLabel8, kLabel9, kLabel10, kLabel11, kLabel12,
  kLabel13, kLabel14, kLabel15, kLabel16, kLabel18, kLabel19, kLabel20,
};
// clang-format on
inline constexpr int kLinkLabelCount = 15;

// The parts the bases are made of. All hosts lie under the reserved "example" domain, so that
// no link can lead to a stranger's site.
inline constexpr std::string_view kLinkHomeHost = "www.orvanta.example";
inline constexpr std::string_view kLinkBlockListHost = "www.hostsguard.example";
inline constexpr std::string_view kLinkProgramTag = "Lindavar";

// The fixed base of a label's address (one of the three shapes: site, blocking list, download).
std::string_view LinkBase(LinkLabel label);

// The caption of a site link label of the About page (Label6 to Label16, Label18); UTF-8.
// Empty for Label2, Label19 and Label20, whose captions are not site names.
std::string_view LinkSiteName(LinkLabel label);

// The base followed directly by the version text, with no escaping.
std::string LinkAddress(LinkLabel label, std::string_view version_text);

}  // namespace lindavar
