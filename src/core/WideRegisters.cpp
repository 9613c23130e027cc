// The processor is asked once; the switch is for tests.
#include "core/WideRegisters.h"

#include <atomic>

namespace lindavar {
namespace {

std::atomic<bool> allowed{true};

bool ProcessorHasThem() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

}  // namespace

bool UseWideRegisters() { return allowed.load(std::memory_order_relaxed) && ProcessorHasThem(); }

void AllowWideRegisters(bool allowed_now) { allowed.store(allowed_now, std::memory_order_relaxed); }

}  // namespace lindavar
