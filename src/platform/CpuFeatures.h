#pragma once
// What the processor offers beyond the build's baseline, checked once. Hot loops that have an
// AVX2 or AVX-512 build (compiled with the target attribute) pick it through these checks.

#if defined(__x86_64__) || defined(__i386__)
#define VELVANE_X86 1
// Marks a function compiled for processors with AVX2; call it only where HaveAvx2().
#define VELVANE_TARGET_AVX2 __attribute__((target("avx2")))
// Marks a function compiled for processors with AVX-512 and its byte instructions, in 512-bit
// vectors; call it only where HaveAvx512().
#define VELVANE_TARGET_AVX512                                                                      \
    __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi,prefer-vector-width=512")))
#else
#define VELVANE_TARGET_AVX2
#define VELVANE_TARGET_AVX512
#endif

// Whether this processor runs AVX2 code.
bool HaveAvx2();
// Whether this processor (and the system, which must save the 512-bit registers) runs AVX-512
// code with its byte instructions: the foundation, byte and word operations, and byte
// permutes. Where it does, it runs AVX2 code too.
bool HaveAvx512();
