// Clears the upper halves of the processor's vector registers (vzeroupper)
// where the processor has them (x86-64 with AVX); elsewhere it does nothing.
//
// Code that uses 256- or 512-bit instructions and returns without clearing
// them leaves the register state dirty, and on many processors every
// 128-bit instruction that follows then waits to merge the upper halves.
// Some of the toolkit's drawing paths return that way: after a paint, the
// chart's coverage code ran three times slower on the project's machine
// until the state was cleared. So the window thread's long runs of
// arithmetic clear it first. Cheap; standard library and compiler only.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

namespace vector_state_detail {
[[gnu::target("avx")]] inline void ZeroUpper() noexcept { __builtin_ia32_vzeroupper(); }
}  // namespace vector_state_detail

inline void ClearUpperVectorState() noexcept {
  static const bool hasAvx = __builtin_cpu_supports("avx");
  if (hasAvx) vector_state_detail::ZeroUpper();
}

#else

inline void ClearUpperVectorState() noexcept {}

#endif
