// acos and asin outside [-1, 1] as the Linux program gets them. Both C libraries answer such an
// argument with not-a-number, but emscripten's (musl) computes it as 0/0, which WebAssembly
// engines give a negative sign, while glibc returns the positive quiet NaN; printed with %f that
// is "-nan" against "nan", so an unreachable chain's trace lines would differ between the two
// builds. The web programs link with --wrap=acos,--wrap=asin (Web/CMakeLists.txt): a domain
// error gets glibc's value, every other argument (a not-a-number one included, whose sign both
// libraries keep) goes to the library unchanged.
#include <cmath>
#include <limits>

extern "C" double __real_acos(double x);
extern "C" double __real_asin(double x);

extern "C" double __wrap_acos(double x)
{
    return std::fabs(x) > 1.0 ? std::numeric_limits<double>::quiet_NaN() : __real_acos(x);
}

extern "C" double __wrap_asin(double x)
{
    return std::fabs(x) > 1.0 ? std::numeric_limits<double>::quiet_NaN() : __real_asin(x);
}
