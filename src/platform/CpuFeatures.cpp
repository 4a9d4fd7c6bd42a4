/*
 * A function-local static keeps the first call's answer; non-x86 builds return false.
 */
#include "platform/CpuFeatures.h"

bool HaveAvx2() {
#ifdef VELVANE_X86
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#else
    return false;
#endif
}
