#include "base/processor.h"

namespace processor {
namespace {

bool Supported() {
#if TINCTOR_WIDE_VECTORS
  // The library's checks look at the system's register saving (XGETBV) as
  // well as at the processor's flags.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

bool baselineOnly = false;

}  // namespace

bool HasWideVectors() {
  // Asked once: the answer never changes.
  static const bool supported = Supported();
  return supported && !baselineOnly;
}

void UseBaselineOnly(bool baseline) { baselineOnly = baseline; }

}  // namespace processor
