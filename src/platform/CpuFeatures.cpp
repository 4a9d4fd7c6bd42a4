#include "platform/CpuFeatures.h"

bool HaveAvx2() {
#ifdef VELVANE_X86
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#else
    return false;
#endif
}

bool HaveAvx512() {
#ifdef VELVANE_X86
    // The compiler's check also asks the system whether it saves the 512-bit state.
    static const bool have = HaveAvx2() && __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi");
    return have;
#else
    return false;
#endif
}
