// What the processor offers beyond the baseline the module is built for.
// The few loops that run over every byte of a source have a second form for
// 256-bit vectors and the bit-counting instructions (AVX2, BMI1, POPCNT),
// taken where the processor and the system support them.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TINCTOR_WIDE_VECTORS 1
// Marks a function compiled for those instructions; call it only when
// HasWideVectors() says so.
#define TINCTOR_WIDE_TARGET __attribute__((target("avx2,bmi,popcnt")))
#else
#define TINCTOR_WIDE_VECTORS 0
#define TINCTOR_WIDE_TARGET
#endif

namespace processor {

// Whether the wide forms may run: the processor has the instructions, the
// system saves their registers, and UseBaselineOnly has not turned them off.
bool HasWideVectors();

// Keeps the wide forms from running (or lets them again), so that tests and
// benchmarks can compare both forms on one machine.
void UseBaselineOnly(bool baseline);

}  // namespace processor
