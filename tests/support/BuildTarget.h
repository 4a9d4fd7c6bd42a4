#pragma once
// The system the tests are built for. Tests of behaviour that only one system has (POSIX
// permission bits, say) skip themselves on the other, saying why.

namespace fixtures {
inline constexpr bool kBuiltForWindows = VELVANE_TESTS_FOR_WINDOWS != 0;
} // namespace fixtures
