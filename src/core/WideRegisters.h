// Whether the byte scans may use 32-byte registers (AVX2): where the processor has them, unless
// switched off, so that tests can run the 16-byte and byte-by-byte forms on any machine too.
#pragma once

namespace lindavar {

bool UseWideRegisters();
// For tests; on by default.
void AllowWideRegisters(bool allowed);

}  // namespace lindavar
