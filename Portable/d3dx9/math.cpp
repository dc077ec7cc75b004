// The D3DX 9 vector and matrix functions the program uses, in D3DX's conventions: row vectors, a
// point p transformed as p*M, left-handed matrices. Every function writes through its output
// pointer and returns it; the output may be one of the inputs.
//
// Everything is single precision except where a double intermediate keeps a result from
// overflowing or underflowing: lengths are taken in double, so a normalised vector of tiny or huge
// floats is still a unit vector, and sines, cosines and tangents are the math library's
// double-precision results at the float argument, rounded to float (identical on every platform).
#include "portable/d3dx9_math.h"

#include <cmath>

namespace
{
float SinOf(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}
float CosOf(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

double LengthInDouble(const D3DXVECTOR3& v)
{
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

void SetIdentity(D3DXMATRIX& m)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            m.m[row][column] = row == column ? 1.0f : 0.0f;
        }
    }
}
} // namespace

// A zero vector has no direction: it normalises to the zero vector rather than to not-a-number.
D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV)
{
    const double length = LengthInDouble(*pV);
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
D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    const D3DXVECTOR3 v = *pV;
    const D3DXMATRIX& m = *pM;
    const float x = v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41;
    const float y = v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42;
    const float z = v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43;
    const float w = v.x * m._14 + v.y * m._24 + v.z * m._34 + m._44;
    pOut->x = x / w;
    pOut->y = y / w;
    pOut->z = z / w;
    return pOut;
}

D3DXVECTOR3* WINAPI D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    const D3DXVECTOR3 a = *pV1;
    const D3DXVECTOR3 b = *pV2;
    pOut->x = a.y * b.z - a.z * b.y;
    pOut->y = a.z * b.x - a.x * b.z;
    pOut->z = a.x * b.y - a.y * b.x;
    return pOut;
}

FLOAT WINAPI D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

FLOAT WINAPI D3DXVec3Length(const D3DXVECTOR3* pV)
{
    return static_cast<FLOAT>(LengthInDouble(*pV));
}

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* pOut)
{
    SetIdentity(*pOut);
    return pOut;
}

// A positive angle turns +X toward -Z: (1, 0, 0) goes to (cos a, 0, -sin a).
D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT Angle)
{
    const float c = CosOf(Angle);
    const float s = SinOf(Angle);
    SetIdentity(*pOut);
    pOut->_11 = c;
    pOut->_13 = -s;
    pOut->_31 = s;
    pOut->_33 = c;
    return pOut;
}

// A positive angle turns +X toward +Y: (1, 0, 0) goes to (cos a, sin a, 0).
D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT Angle)
{
    const float c = CosOf(Angle);
    const float s = SinOf(Angle);
    SetIdentity(*pOut);
    pOut->_11 = c;
    pOut->_12 = s;
    pOut->_21 = -s;
    pOut->_22 = c;
    return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z)
{
    SetIdentity(*pOut);
    pOut->_41 = x;
    pOut->_42 = y;
    pOut->_43 = z;
    return pOut;
}

// pM1 * pM2: a point taken through the product goes through pM1 first. Either input may be pOut.
D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    const D3DXMATRIX a = *pM1;
    const D3DXMATRIX b = *pM2;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            pOut->m[row][column] = a.m[row][0] * b.m[0][column] + a.m[row][1] * b.m[1][column] +
                                   a.m[row][2] * b.m[2][column] + a.m[row][3] * b.m[3][column];
        }
    }
    return pOut;
}

// View matrix of an eye at pEye looking at pAt: z along the view, x to the right, y up; the
// columns hold the axes and the last row moves the eye to the origin.
D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                                      const D3DXVECTOR3* pUp)
{
    const D3DXVECTOR3 eye = *pEye;
    D3DXVECTOR3 zAxis = *pAt - eye;
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVECTOR3 xAxis;
    D3DXVec3Cross(&xAxis, pUp, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVECTOR3 yAxis;
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);

    SetIdentity(*pOut);
    pOut->_11 = xAxis.x;
    pOut->_12 = yAxis.x;
    pOut->_13 = zAxis.x;
    pOut->_21 = xAxis.y;
    pOut->_22 = yAxis.y;
    pOut->_23 = zAxis.y;
    pOut->_31 = xAxis.z;
    pOut->_32 = yAxis.z;
    pOut->_33 = zAxis.z;
    pOut->_41 = -D3DXVec3Dot(&xAxis, &eye);
    pOut->_42 = -D3DXVec3Dot(&yAxis, &eye);
    pOut->_43 = -D3DXVec3Dot(&zAxis, &eye);
    return pOut;
}

// Left-handed perspective projection: depth maps zn to 0 and zf to 1 after the divide by w = z.
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf)
{
    const float h = static_cast<float>(1.0 / std::tan(static_cast<double>(fovy) / 2.0));
    const float depthScale = zf / (zf - zn);
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            pOut->m[row][column] = 0.0f;
        }
    }
    pOut->_11 = h / Aspect;
    pOut->_22 = h;
    pOut->_33 = depthScale;
    pOut->_34 = 1.0f;
    pOut->_43 = -zn * zf / (zf - zn);
    return pOut;
}
