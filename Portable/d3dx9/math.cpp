// The D3DX 9 vector and matrix functions the program uses, in D3DX's conventions: row vectors, a
// point p transformed as p*M, left-handed matrices. Every function writes through its output
// pointer and returns it; the output may be one of the inputs.
//
// Everything is single precision except where a double intermediate keeps a result from
// overflowing or underflowing: lengths are taken in double, so a normalised vector of tiny or huge
// floats is still a unit vector. Results may differ from other implementations in the last place.
#include "portable/d3dx9_math.h"

#include <cmath>
#include <cstring>

namespace
{
// Shared with the functions defined in line (portable/d3dx9_math_inline.h).
using portable::d3dx_math::LengthInDouble;
using portable::d3dx_math::SetRows;

void SetIdentity(D3DXMATRIX& _m)
{
    SetRows(_m, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
}
} // namespace

D3DXVECTOR3* WINAPI D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    const D3DXVECTOR3 a = *pV1;
    const D3DXVECTOR3 b = *pV2;
    pOut->x = a.y * b.z - a.z * b.y;
    pOut->y = a.z * b.x - a.x * b.z;
    pOut->z = a.x * b.y - a.y * b.x;
    return pOut;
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

D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z)
{
    SetRows(*pOut, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1});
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
