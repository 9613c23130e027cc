// The non-template part of the hosts text codec.
#include "core/HostsText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lindavar {

namespace hosts_text_internal {

std::uint64_t LineEndMarks(const char* at) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t marks = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    marks |= static_cast<std::uint64_t>(mask) << (16 * k);
  }
  return marks;
#else
  return LineEndMarks(at, 64);
#endif
}

std::uint64_t LineEndMarks(const char* at, std::size_t n) {
  std::uint64_t marks = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (at[i] == '\r' || at[i] == '\n') marks |= std::uint64_t{1} << i;
  }
  return marks;
}

}  // namespace hosts_text_internal

std::size_t CountLineFeeds(std::string_view bytes) {
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  std::size_t count = 0;
#if defined(__SSE2__)
  // Each byte lane counts up to 255 LFs before the lanes are summed.
  const __m128i lf = _mm_set1_epi8('\n');
  while (left >= 16) {
    __m128i lanes = _mm_setzero_si128();
    for (int round = 0; round < 255 && left >= 16; ++round, at += 16, left -= 16) {
      const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(piece, lf));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_extract_epi16(sums, 0) + _mm_extract_epi16(sums, 4));
  }
#endif
  for (; left > 0; ++at, --left) count += *at == '\n' ? 1 : 0;
  return count;
}

std::vector<std::string> DecodeHostsToVector(std::string_view bytes, HostsDecodeResult* result) {
  std::vector<std::string> entries;
  const HostsDecodeResult decoded =
      DecodeHosts(bytes, [&entries](std::string_view entry) { entries.emplace_back(entry); });
  if (result != nullptr) *result = decoded;
  return entries;
}

}  // namespace lindavar
