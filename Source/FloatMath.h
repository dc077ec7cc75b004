// Single-precision trigonometry: a float in, the math library's double-precision result rounded
// to a float out. Evaluating in double at the float argument is what keeps results identical on
// every platform (the C library's float variants may differ in the last place).
#pragma once

#include <cmath>

inline float SinF(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}
inline float CosF(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}
inline float AsinF(float value)
{
    return static_cast<float>(std::asin(static_cast<double>(value)));
}
inline float AcosF(float value)
{
    return static_cast<float>(std::acos(static_cast<double>(value)));
}
