// The D3DX 9 vector and matrix functions that the solver chains one after the other (normalise,
// dot product, Y and Z rotations, point transform), defined in line: each step of the solve
// waits on the one before, and a call into the library, with its operands passed through memory,
// would lengthen every step. Conventions and results as in d3dx9_math.h; the other functions
// are in Portable/d3dx9/math.cpp. Included by d3dx9_math.h only.
#pragma once

#include <cmath>
#include <cstring>

namespace portable
{
namespace d3dx_math
{
inline double LengthInDouble(const D3DXVECTOR3& v)
{
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Builds a matrix from its four rows. Each row is written whole: a later read of a few of its
// elements is then served from one earlier write, where writing element by element would leave
// reads that span two writes and stall.
struct Row
{
    float e[4];
};
inline void SetRows(D3DXMATRIX& _m, const Row& _row1, const Row& _row2, const Row& _row3, const Row& _row4)
{
    std::memcpy(_m.m[0], _row1.e, sizeof(_row1.e));
    std::memcpy(_m.m[1], _row2.e, sizeof(_row2.e));
    std::memcpy(_m.m[2], _row3.e, sizeof(_row3.e));
    std::memcpy(_m.m[3], _row4.e, sizeof(_row4.e));
}
} // namespace d3dx_math
} // namespace portable

// v / |v|, the length taken in double so that tiny and huge vectors still give a unit vector. A
// zero vector has no direction: it normalises to the zero vector rather than to not-a-number.
inline D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV)
{
    const double length = portable::d3dx_math::LengthInDouble(*pV);
    if (length == 0.0)
    {
        *pOut = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return pOut;
    }
    const D3DXVECTOR3 v = *pV;
    pOut->x = static_cast<float>(v.x / length);
    pOut->y = static_cast<float>(v.y / length);
    pOut->z = static_cast<float>(v.z / length);
    return pOut;
}

// (x, y, z, w) = (v, 1) * M, then (x, y, z) / w. The input is read whole before the output is
// written, so pOut may be pV (the solver transforms its points in place).
inline D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    const D3DXVECTOR3 v = *pV;
    const D3DXMATRIX& m = *pM;
    const float x = v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41;
    const float y = v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42;
    const float z = v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43;
    const float w = v.x * m._14 + v.y * m._24 + v.z * m._34 + m._44;
    if (w == 1.0f)
    {
        // Every rotation and translation gives w = 1, and x / 1 is x exactly: skipping the
        // divisions changes no result and takes them off the solver's chain of dependent steps.
        pOut->x = x;
        pOut->y = y;
        pOut->z = z;
        return pOut;
    }
    pOut->x = x / w;
    pOut->y = y / w;
    pOut->z = z / w;
    return pOut;
}

inline FLOAT WINAPI D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

// The rotations take the single-precision sine and cosine of their float angle: the solver builds
// four to six of them per solve, and these are several times faster than the double-precision
// functions rounded to float, from which they differ at most in the last place.

// A positive angle turns +X toward -Z: (1, 0, 0) goes to (cos a, 0, -sin a).
inline D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT Angle)
{
    const float c = std::cos(Angle);
    const float s = std::sin(Angle);
    portable::d3dx_math::SetRows(*pOut, {c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1});
    return pOut;
}

// A positive angle turns +X toward +Y: (1, 0, 0) goes to (cos a, sin a, 0).
inline D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT Angle)
{
    const float c = std::cos(Angle);
    const float s = std::sin(Angle);
    portable::d3dx_math::SetRows(*pOut, {c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
    return pOut;
}
