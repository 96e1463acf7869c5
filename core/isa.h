// Instruction sets chosen at run time: the default build runs on any machine of its architecture,
// and kernels take a faster path where the processor has it. Every path gives the same bits.
#pragma once

// The processor family whose vector loops are built (their files compile to nothing elsewhere).
#if defined(__x86_64__) || defined(__i386__)
#define VEMBA_X86 1
#endif

namespace vemba {

enum class Isa { Scalar, Avx2 };

// The best set this processor offers.
inline Isa best_isa() {
#ifdef VEMBA_X86
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? Isa::Avx2 : Isa::Scalar;
#else
  return Isa::Scalar;
#endif
}

}  // namespace vemba
