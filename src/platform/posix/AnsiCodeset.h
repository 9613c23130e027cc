// The ANSI code page on POSIX: the code set of the program's locale, as far as the core has
// rules for it, and the conversions between it and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace lindavar::platform {

// The code page that a C library code set name (nl_langinfo(CODESET)) stands for: 936 for GBK
// and the older code sets it holds (GB2312, EUC-CN, CP936); 65001 for UTF-8 and for every other
// code set, for which the core has no case or lead-byte rules. GB18030 is not 936: its
// four-byte characters would be cut apart by the double-byte rules of code page 936.
unsigned CodePageOfCodeset(std::string_view codeset);

// The iconv name of a code page's code set: "GBK" for 936, otherwise "UTF-8".
const char* CodesetOfCodePage(unsigned code_page);

// Converts `in` through iconv from one code set to another. A character the target lacks, and
// a sequence the source holds wrongly or cuts short at the end, becomes `replacement` once, and
// the conversion goes on one source character further (one byte, or one UTF-8 character when
// the source is UTF-8). Where iconv cannot convert between the two at all, `in` comes back as it
// is.
std::string ConvertCodeset(std::string_view in, const char* to, const char* from,
                           std::string_view replacement);

// A text from the system (the C library's error texts, another program's messages), which comes
// in the code set of the program's locale whatever it is, as UTF-8: as it is where that is
// UTF-8 or the text ASCII; otherwise converted, a byte sequence the code set does not hold
// becoming U+FFFD.
std::string LocaleTextToUtf8(std::string_view text);

}  // namespace lindavar::platform
