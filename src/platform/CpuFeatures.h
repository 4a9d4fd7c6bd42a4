#pragma once
// What the processor offers beyond the build's baseline, checked once. Hot loops that have an
// AVX2 build (compiled with the target attribute) pick it through this check.

#if defined(__x86_64__) || defined(__i386__)
#define VELVANE_X86 1
// Marks a function compiled for processors with AVX2; call it only where HaveAvx2().
#define VELVANE_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define VELVANE_TARGET_AVX2
#endif

// Whether this processor runs AVX2 code.
bool HaveAvx2();
