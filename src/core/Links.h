// The web addresses that the link labels open: a fixed base followed by the version text.
#pragma once

#include <string>
#include <string_view>

namespace lindavar {

enum class LinkLabel {
  kLabel2, kLabel6, kLabel7, kLabel8, kLabel9, kLabel10, kLabel11, kLabel12,
  kLabel13, kLabel14, kLabel15, kLabel16, kLabel18, kLabel19, kLabel20,
};
inline constexpr int kLinkLabelCount = 15;

// The fixed base of a label's address (one of the three shapes: site, blocking list, download).
std::string_view LinkBase(LinkLabel label);

// The caption of a site link label of the About page (Label6 to Label16, Label18); UTF-8.
std::string_view LinkSiteName(LinkLabel label);

// The base followed directly by the version text, with no escaping.
std::string LinkAddress(LinkLabel label, std::string_view version_text);

}  // namespace lindavar
