// Pairs of lines whose folded bytes have the same 32-bit fingerprint in FoldedSet, for tests of
// what the set and the index do when two lines are one entry to the set.
//
// Found once by a birthday search: the fingerprints (the top half of the 64-bit hash of the
// folded bytes) of "0.0.0.0 collide<i>.example" for i below 2^19, sorted, neighbours compared;
// about thirty pairs turned up. These are chosen for where their homes fall: near both ends of
// the key range (0x0047fad1, 0xf8fe8bc1), so that in a small table their runs wrap round. A
// change of the hash needs a new search (the tests say so when a pair no longer collides).
#pragma once

#include <array>
#include <string>
#include <utility>

namespace lindavar::testing {

inline const std::array<std::pair<std::string, std::string>, 4> kCollidingLines = {{
    {"0.0.0.0 collide245648.example", "0.0.0.0 collide385515.example"},  // 0x0047fad1
    {"0.0.0.0 collide5258.example", "0.0.0.0 collide49185.example"},     // 0x3e3944ce
    {"0.0.0.0 collide433908.example", "0.0.0.0 collide434738.example"},  // 0xb33fc2ee
    {"0.0.0.0 collide65178.example", "0.0.0.0 collide420014.example"},   // 0xf8fe8bc1
}};

}  // namespace lindavar::testing
