// The D3DX vector and matrix functions the program uses, with the values and the conventions (row
// vectors, left-handed, the rotations' directions) that the solver and the camera rely on.
#include "portable/d3dx9_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kHalfPi = 0x1.921fb6p+0f;
constexpr float kTolerance = 1e-6f;

// The rotations use the single-precision sine and cosine.
float SinOf(float angle)
{
    return std::sin(angle);
}
float CosOf(float angle)
{
    return std::cos(angle);
}

void ExpectNear(const D3DXVECTOR3& _actual, const D3DXVECTOR3& _expected, float _tolerance = kTolerance)
{
    EXPECT_NEAR(_actual.x, _expected.x, _tolerance);
    EXPECT_NEAR(_actual.y, _expected.y, _tolerance);
    EXPECT_NEAR(_actual.z, _expected.z, _tolerance);
}

// Every element of a matrix against the expected rows; exact unless a tolerance is given.
void ExpectMatrix(const D3DXMATRIX& _actual, const float (&_expected)[4][4], float _tolerance = 0.0f)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_NEAR(_actual.m[row][column], _expected[row][column], _tolerance) << "m" << row + 1 << column + 1;
        }
    }
}

D3DXVECTOR3 Transformed(D3DXVECTOR3 _point, const D3DXMATRIX& _matrix)
{
    D3DXVec3TransformCoord(&_point, &_point, &_matrix);
    return _point;
}

// --- Vectors ---------------------------------------------------------------------------------

TEST(Vec3Normalize, DividesByTheLength)
{
    struct Case
    {
        D3DXVECTOR3 in, out;
    };
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, -2}, {0, 0, -1}},
        {{1, 1, 1}, {0.57735027f, 0.57735027f, 0.57735027f}},
        {{1e-30f, 0, 0}, {1, 0, 0}},                          // the squares underflow in single precision
        {{1e30f, -1e30f, 0}, {0.70710677f, -0.70710677f, 0}}, // ... and overflow
    };
    for (const Case& c : cases)
    {
        D3DXVECTOR3 out;
        EXPECT_EQ(D3DXVec3Normalize(&out, &c.in), &out);
        ExpectNear(out, c.out);
    }
}

TEST(Vec3Normalize, InPlaceAndZeroVector)
{
    D3DXVECTOR3 v(0, -5, 0);
    D3DXVec3Normalize(&v, &v);
    EXPECT_EQ(v, D3DXVECTOR3(0, -1, 0));

    D3DXVECTOR3 zero(0, 0, 0);
    D3DXVec3Normalize(&zero, &zero);
    EXPECT_EQ(zero, D3DXVECTOR3(0, 0, 0)) << "a zero vector has no direction; it stays zero";
}

TEST(Vec3CrossDotLength, Values)
{
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    D3DXVECTOR3 out;
    D3DXVec3Cross(&out, &x, &y);
    EXPECT_EQ(out, z);
    D3DXVec3Cross(&out, &y, &x);
    EXPECT_EQ(out, -z);
    const D3DXVECTOR3 a(1, 2, 3), b(-4, 5, 0.5f);
    D3DXVec3Cross(&out, &a, &b);
    EXPECT_EQ(out, D3DXVECTOR3(2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4));

    D3DXVECTOR3 alias = a;
    D3DXVec3Cross(&alias, &alias, &b);
    EXPECT_EQ(alias, out) << "the output may be an input";

    EXPECT_EQ(D3DXVec3Dot(&a, &b), -4 + 10 + 1.5f);
    const D3DXVECTOR3 threeFour(3, 0, -4);
    EXPECT_EQ(D3DXVec3Length(&threeFour), 5.0f);
}

TEST(Vec3TransformCoord, AddsTheLastRowAndDividesByW)
{
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, 1, -2, 3);
    EXPECT_EQ(Transformed({1, 1, 1}, translation), D3DXVECTOR3(2, -1, 4));

    // w taken from the third column: (x, y, z, z) becomes (x/z, y/z, 1).
    D3DXMATRIX projective;
    D3DXMatrixIdentity(&projective);
    projective._34 = 1;
    projective._44 = 0;
    EXPECT_EQ(Transformed({2, 4, 8}, projective), D3DXVECTOR3(0.25f, 0.5f, 1));

    // A general matrix: every row and column takes part.
    D3DXMATRIX general;
    for (int i = 0; i < 16; ++i)
    {
        general.m[i / 4][i % 4] = static_cast<float>(i + 1);
    }
    general._14 = general._24 = general._34 = 0;
    general._44 = 2;
    // (1, 2, 3, 1) * M: x = 1 + 10 + 27 + 13, y = 2 + 12 + 30 + 14, z = 3 + 14 + 33 + 15, w = 2.
    EXPECT_EQ(Transformed({1, 2, 3}, general), D3DXVECTOR3(25.5f, 29, 32.5f));
}

TEST(Vec3TransformCoord, SeparateOutputLeavesTheInput)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationZ(&rotation, kHalfPi);
    const D3DXVECTOR3 in(1, 0, 0);
    D3DXVECTOR3 out;
    EXPECT_EQ(D3DXVec3TransformCoord(&out, &in, &rotation), &out);
    ExpectNear(out, {0, 1, 0});
    EXPECT_EQ(in, D3DXVECTOR3(1, 0, 0));
}

// --- Matrices --------------------------------------------------------------------------------

TEST(MatrixBuild, IdentityAndTranslation)
{
    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i)
    {
        m.m[i / 4][i % 4] = 7;
    }
    EXPECT_EQ(D3DXMatrixIdentity(&m), &m);
    ExpectMatrix(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});

    D3DXMatrixTranslation(&m, 0.5f, -1, 2);
    ExpectMatrix(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, -1, 2, 1}});
}

TEST(MatrixBuild, RotationElements)
{
    for (float a : {0.3f, -1.2f, kHalfPi, 3.0f})
    {
        SCOPED_TRACE(a);
        const float c = CosOf(a), s = SinOf(a);
        D3DXMATRIX m;
        D3DXMatrixRotationY(&m, a);
        ExpectMatrix(m, {{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}});
        D3DXMatrixRotationZ(&m, a);
        ExpectMatrix(m, {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    }
}

// The directions the solver builds its links with: a positive Y angle turns +X toward -Z, so a
// turn by -theta carries (L, 0, 0) to (L cos theta, 0, L sin theta); a positive Z angle turns +X
// toward +Y.
TEST(MatrixBuild, RotationDirections)
{
    D3DXMATRIX m;
    D3DXMatrixRotationY(&m, kHalfPi);
    ExpectNear(Transformed({1, 0, 0}, m), {0, 0, -1});
    ExpectNear(Transformed({0, 0, 1}, m), {1, 0, 0});

    const float theta = 0.4f;
    D3DXMatrixRotationY(&m, -theta);
    ExpectNear(Transformed({2, 0, 0}, m), {2 * CosOf(theta), 0, 2 * SinOf(theta)});

    D3DXMatrixRotationZ(&m, kHalfPi);
    ExpectNear(Transformed({1, 0, 0}, m), {0, 1, 0});
    ExpectNear(Transformed({0, 1, 0}, m), {-1, 0, 0});
}

TEST(MatrixMultiply, TheFirstMatrixActsFirst)
{
    D3DXMATRIX move, turn, product;
    D3DXMatrixTranslation(&move, 1, 0, 0);
    D3DXMatrixRotationZ(&turn, kHalfPi);

    D3DXMatrixMultiply(&product, &move, &turn); // move, then turn
    ExpectNear(Transformed({0, 0, 0}, product), {0, 1, 0});
    D3DXMatrixMultiply(&product, &turn, &move); // turn, then move
    ExpectNear(Transformed({0, 0, 0}, product), {1, 0, 0});

    D3DXMATRIX a, b;
    for (int i = 0; i < 16; ++i)
    {
        a.m[i / 4][i % 4] = static_cast<float>(i);
        b.m[i / 4][i % 4] = static_cast<float>(i % 3 - 1);
    }
    D3DXMatrixMultiply(&product, &a, &b);
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
            {
                sum += a.m[row][k] * b.m[k][column];
            }
            EXPECT_EQ(product.m[row][column], sum);
        }
    }

    D3DXMATRIX alias = a;
    D3DXMatrixMultiply(&alias, &alias, &b);
    ExpectMatrix(alias, product.m);
    alias = b;
    D3DXMatrixMultiply(&alias, &a, &alias);
    ExpectMatrix(alias, product.m);
}

TEST(MatrixLookAtLH, AxesInTheColumnsAndTheEyeInTheLastRow)
{
    // The eye on -Z looking at the origin: the view axes are the world axes, the eye 2 in front.
    D3DXMATRIX view;
    const D3DXVECTOR3 eye(0, 0, -2), origin(0, 0, 0), up(0, 1, 0);
    EXPECT_EQ(D3DXMatrixLookAtLH(&view, &eye, &origin, &up), &view);
    ExpectMatrix(view, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 1}});

    // z = (3, 4, 0) / 5, x = up x z = (-0.8, 0.6, 0), y = z x x = (0, 0, 1).
    const D3DXVECTOR3 eye2(1, 2, 3), at2(4, 6, 3), up2(0, 0, 5);
    D3DXMatrixLookAtLH(&view, &eye2, &at2, &up2);
    ExpectMatrix(view,
                 {{-0.8f, 0, 0.6f, 0}, {0.6f, 0, 0.8f, 0}, {0, 1, 0, 0}, {-(-0.8f + 1.2f), -3, -(0.6f + 1.6f), 1}},
                 kTolerance);
    ExpectNear(Transformed(eye2, view), {0, 0, 0});
    ExpectNear(Transformed(at2, view), {0, 0, 5}, 4e-6f);
}

TEST(MatrixPerspectiveFovLH, Elements)
{
    D3DXMATRIX projection;
    EXPECT_EQ(D3DXMatrixPerspectiveFovLH(&projection, kHalfPi, 2, 1, 3), &projection);
    ExpectMatrix(projection, {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.5f, 1}, {0, 0, -1.5f, 0}}, kTolerance);

    // A quarter turn of field of view: h = cot(pi/8) = 1 + sqrt(2).
    const float h = 2.41421356f;
    D3DXMatrixPerspectiveFovLH(&projection, kHalfPi / 2, 1024.0f / 768.0f, 0.5f, 100);
    ExpectMatrix(projection,
                 {{h * 0.75f, 0, 0, 0}, {0, h, 0, 0}, {0, 0, 100 / 99.5f, 1}, {0, 0, -0.5f * 100 / 99.5f, 0}},
                 kTolerance);

    // After the divide by w the near plane lands on depth 0 and the far plane on depth 1.
    EXPECT_NEAR(Transformed({0, 0, 0.5f}, projection).z, 0, kTolerance);
    EXPECT_NEAR(Transformed({0, 0, 100}, projection).z, 1, kTolerance);
}
} // namespace
