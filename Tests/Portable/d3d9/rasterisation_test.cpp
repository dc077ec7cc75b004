// What the software device draws: culling, wireframe and solid fill, clipping at the near plane
// and the screen edges, the depth test, non-finite input, and lines through a given matrix.
// With identity transforms a vertex is its own clip-space position (w = 1), so x and y from -1
// to 1 span the 1024 by 768 back buffer: x = 0 is pixel column 512, y = 0 pixel row 384.
#include "SoftwareDeviceFixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Clockwise as seen on the screen: bottom left, top, bottom right.
const std::vector<D3DVECTOR> kClockwise = {{-0.5f, -0.5f, 0.5f}, {0.0f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
const std::vector<D3DVECTOR> kCounterClockwise = {kClockwise[0], kClockwise[2], kClockwise[1]};

std::vector<D3DVECTOR> Square(float z)
{
    return {{-0.5f, -0.5f, z}, {-0.5f, 0.5f, z}, {0.5f, 0.5f, z}, {-0.5f, -0.5f, z}, {0.5f, 0.5f, z}, {0.5f, -0.5f, z}};
}

using test_support::ProgramProjection;
} // namespace

class RasterisationTest : public test_support::SoftwareDeviceTest
{
protected:
    void SetUp() override
    {
        SoftwareDeviceTest::SetUp();
        ASSERT_EQ(m_device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        ClearAll();
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        ASSERT_EQ(D3DXCreateLine(m_device, &m_line), D3D_OK);
    }
    void TearDown() override
    {
        if (m_line != nullptr)
        {
            m_line->Release();
        }
        if (m_device != nullptr)
        {
            m_device->EndScene();
        }
        SoftwareDeviceTest::TearDown();
    }

    void Draw(const std::vector<D3DVECTOR>& vertices)
    {
        ASSERT_EQ(portable::DrawTriangleList(m_device, vertices.data(), vertices.size()), D3D_OK);
    }
    void Set(D3DRENDERSTATETYPE state, DWORD value) { ASSERT_EQ(m_device->SetRenderState(state, value), D3D_OK); }
    void Line(D3DXVECTOR3 from, D3DXVECTOR3 to, const D3DXMATRIX& toClip, uint32_t color = kRed)
    {
        const D3DXVECTOR3 points[] = {from, to};
        ASSERT_EQ(m_line->DrawTransform(points, 2, &toClip, color), D3D_OK);
    }
    D3DXMATRIX Identity() const
    {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        return identity;
    }
    int Drawn() const { return CountNot(kBackground, 0, 0, 1024, 768); }

    ID3DXLine* m_line = nullptr;
};

TEST_F(RasterisationTest, CullModesRemoveTheFacesTheyName)
{
    struct Case
    {
        D3DCULL cull;
        const std::vector<D3DVECTOR>* triangle;
        bool drawn;
    };
    const Case cases[] = {
        {D3DCULL_CCW, &kClockwise, true},  {D3DCULL_CCW, &kCounterClockwise, false},
        {D3DCULL_CW, &kClockwise, false},  {D3DCULL_CW, &kCounterClockwise, true},
        {D3DCULL_NONE, &kClockwise, true}, {D3DCULL_NONE, &kCounterClockwise, true},
    };
    for (const Case& c : cases)
    {
        ClearAll();
        Set(D3DRS_CULLMODE, c.cull);
        Draw(*c.triangle);
        EXPECT_EQ(Pixel(512, 448) == kWhite, c.drawn)
            << "cull " << c.cull << (c.triangle == &kClockwise ? " clockwise" : " counter-clockwise");
    }
}

TEST_F(RasterisationTest, WireframeDrawsTheThreeEdgesOnly)
{
    Set(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    Draw(kClockwise);
    // Bottom edge along row 576 from column 256 to 768, apex at (512, 192), left edge midpoint (384, 384).
    for (int x = 256; x <= 768; ++x)
    {
        EXPECT_EQ(Pixel(x, 576), kWhite) << x;
    }
    EXPECT_EQ(Pixel(512, 192), kWhite);
    EXPECT_EQ(Pixel(384, 384), kWhite);
    EXPECT_EQ(Pixel(640, 384), kWhite);
    EXPECT_EQ(Pixel(512, 448), kBackground); // inside
    EXPECT_EQ(Pixel(255, 576), kBackground);
    EXPECT_EQ(Pixel(769, 576), kBackground);
    // Three edges of one pixel each: about 513 + 2 * 385 pixels.
    EXPECT_NEAR(Drawn(), 513 + 2 * 385, 4);
}

TEST_F(RasterisationTest, SolidFillCoversTheInsideOnly)
{
    Draw(kClockwise);
    EXPECT_EQ(Pixel(512, 448), kWhite);
    EXPECT_EQ(Pixel(512, 200), kWhite);
    EXPECT_EQ(Pixel(260, 575), kWhite);
    EXPECT_EQ(Pixel(300, 300), kBackground);
    EXPECT_EQ(Pixel(512, 580), kBackground);
    EXPECT_NEAR(Drawn(), 512 * 384 / 2, 512 * 384 / 100);
}

TEST_F(RasterisationTest, TwoTrianglesSharingAnEdgeCoverEachPixelOnce)
{
    Draw(Square(0.5f));
    // Columns 256..767 and rows 192..575: the right and bottom borders belong to the next square.
    EXPECT_EQ(Drawn(), 512 * 384);
    EXPECT_EQ(Pixel(256, 192), kWhite);
    EXPECT_EQ(Pixel(767, 575), kWhite);
    EXPECT_EQ(Pixel(768, 575), kBackground);
    EXPECT_EQ(Pixel(767, 576), kBackground);
}

TEST_F(RasterisationTest, PointFillDrawsTheVertices)
{
    Set(D3DRS_FILLMODE, D3DFILL_POINT);
    Draw(kClockwise);
    EXPECT_EQ(Drawn(), 3);
    EXPECT_EQ(Pixel(256, 576), kWhite);
    EXPECT_EQ(Pixel(512, 192), kWhite);
    EXPECT_EQ(Pixel(768, 576), kWhite);
}

TEST_F(RasterisationTest, TrianglesOffTheScreenAreClippedToIt)
{
    Set(D3DRS_CULLMODE, D3DCULL_NONE);
    const std::vector<D3DVECTOR> huge = {{-50.0f, -50.0f, 0.5f}, {0.0f, 50.0f, 0.5f}, {50.0f, -50.0f, 0.5f}};
    Draw(huge);
    EXPECT_EQ(Drawn(), 1024 * 768);
    ClearAll();
    Set(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    Draw(huge); // its edges are all off the screen; the screen border is no edge of it
    EXPECT_EQ(Drawn(), 0);
    const std::vector<D3DVECTOR> beyondFar = {{-0.5f, -0.5f, 1.5f}, {0.0f, 0.5f, 1.5f}, {0.5f, -0.5f, 1.5f}};
    Draw(beyondFar);
    EXPECT_EQ(Drawn(), 0);
}

TEST_F(RasterisationTest, NearPlaneClipsATriangleReachingBehindTheEye)
{
    const D3DXMATRIX projection = ProgramProjection();
    ASSERT_EQ(m_device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    Set(D3DRS_CULLMODE, D3DCULL_NONE);
    // In the plane x = 1, from in front of the eye to behind it. Everything in front of the eye
    // lies right of the centre; without clipping the points behind would land on the left.
    const std::vector<D3DVECTOR> crossing = {{1.0f, 0.0f, 5.0f}, {1.0f, 0.3f, -1.0f}, {1.0f, -0.3f, -1.0f}};
    for (DWORD fill : {D3DFILL_SOLID, D3DFILL_WIREFRAME})
    {
        ClearAll();
        Set(D3DRS_FILLMODE, fill);
        Draw(crossing);
        EXPECT_GT(CountNot(kBackground, 512, 0, 1024, 768), 100) << fill;
        EXPECT_EQ(CountNot(kBackground, 0, 0, 512, 768), 0) << fill;
    }
    ClearAll();
    const std::vector<D3DVECTOR> behind = {{1.0f, 0.0f, -5.0f}, {1.0f, 0.3f, -1.0f}, {1.0f, -0.3f, -1.0f}};
    Draw(behind);
    EXPECT_EQ(Drawn(), 0);
}

TEST_F(RasterisationTest, NearPlaneClipsALineReachingBehindTheEye)
{
    Line({1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 5.0f}, ProgramProjection());
    // The far end projects to x = (2.41421 / 1.33333) / 5 = 0.36213: column 697; the near part
    // leaves the screen on the right. Nothing lands on the left.
    EXPECT_EQ(CountNot(kBackground, 0, 0, 697, 768), 0);
    EXPECT_EQ(Pixel(697, 384), kRed);
    EXPECT_EQ(Pixel(1023, 384), kRed);
    EXPECT_EQ(Drawn(), 1024 - 697);
}

TEST_F(RasterisationTest, LinesLandOnThePixelsTheirMatrixGives)
{
    struct Case
    {
        D3DXVECTOR3 from;
        D3DXVECTOR3 to;
        int pixels;
        int firstX, firstY, lastX, lastY;
    };
    const Case cases[] = {
        {{-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, 513, 256, 384, 768, 384},
        {{0.0f, -0.5f, 0.5f}, {0.0f, 0.5f, 0.5f}, 385, 512, 576, 512, 192},
        {{-0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 513, 256, 576, 768, 192},
        {{0.25f, 0.25f, 0.0f}, {0.25f, 0.25f, 0.0f}, 1, 640, 288, 640, 288},
        {{-1.0f, 1.0f, 0.5f}, {1.0f, -1.0f, 0.5f}, 1024, 0, 0, 1023, 767},
    };
    for (const Case& c : cases)
    {
        ClearAll();
        Line(c.from, c.to, Identity());
        EXPECT_EQ(Drawn(), c.pixels) << c.firstX << "," << c.firstY;
        EXPECT_EQ(Pixel(c.firstX, c.firstY), kRed) << c.firstX << "," << c.firstY;
        EXPECT_EQ(Pixel(c.lastX, c.lastY), kRed) << c.lastX << "," << c.lastY;
    }
    // Through a matrix that halves and shifts: (x, y) -> (x / 2 + 0.5, y / 2), the right half.
    D3DXMATRIX halfRight = Identity();
    halfRight._11 = 0.5f;
    halfRight._22 = 0.5f;
    halfRight._41 = 0.5f;
    ClearAll();
    Line({-1.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.5f}, halfRight);
    EXPECT_EQ(Drawn(), 512);
    EXPECT_EQ(Pixel(511, 384), kBackground);
    EXPECT_EQ(Pixel(512, 384), kRed);
    EXPECT_EQ(Pixel(1023, 384), kRed);
}

TEST_F(RasterisationTest, LinesIgnoreTheWorldTransform)
{
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.3f, 0.2f, 0.0f);
    ASSERT_EQ(m_device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    ASSERT_EQ(m_device->SetTransform(D3DTS_VIEW, &world), D3D_OK);
    Line({-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, Identity());
    EXPECT_EQ(Pixel(256, 384), kRed);
    EXPECT_EQ(Pixel(768, 384), kRed);
    EXPECT_EQ(Drawn(), 513);
}

TEST_F(RasterisationTest, DepthTestKeepsTheNearerSurface)
{
    struct Case
    {
        const char* what;
        DWORD zEnable;
        DWORD zWrite;
        uint32_t expected;
    };
    const Case cases[] = {
        {"depth test on", D3DZB_TRUE, TRUE, kBlack},
        {"depth test off", D3DZB_FALSE, TRUE, kWhite},
        {"depth writes off", D3DZB_TRUE, FALSE, kWhite},
    };
    for (const Case& c : cases)
    {
        ClearAll();
        Set(D3DRS_ZENABLE, c.zEnable);
        Set(D3DRS_ZWRITEENABLE, c.zWrite);
        Set(D3DRS_LIGHTING, TRUE); // lit without lights: black
        Draw(Square(0.2f));
        Set(D3DRS_LIGHTING, FALSE); // unlit: white, and further away
        Draw(Square(0.8f));
        EXPECT_EQ(Pixel(512, 384), c.expected) << c.what;
    }
    float depth = 0;
    ClearAll();
    Set(D3DRS_ZENABLE, D3DZB_TRUE);
    Set(D3DRS_ZWRITEENABLE, TRUE);
    Draw(Square(0.25f));
    ASSERT_TRUE(portable::ReadDepthStencil(m_device, 512, 384, &depth, nullptr));
    EXPECT_NEAR(depth, 0.25f, 1e-6f);
    ASSERT_TRUE(portable::ReadDepthStencil(m_device, 10, 10, &depth, nullptr));
    EXPECT_EQ(depth, 1.0f);
}

TEST_F(RasterisationTest, LinesDrawOverTheSceneAndLeaveDepthAlone)
{
    Draw(Square(0.5f));
    float squareDepth = 0;
    ASSERT_TRUE(portable::ReadDepthStencil(m_device, 512, 384, &squareDepth, nullptr));

    Line({-0.9f, 0.0f, 0.7f}, {0.9f, 0.0f, 0.7f}, Identity()); // behind the square, shown all the same
    EXPECT_EQ(Pixel(512, 384), kRed);
    EXPECT_EQ(Pixel(100, 384), kRed);
    float depth = 0;
    ASSERT_TRUE(portable::ReadDepthStencil(m_device, 512, 384, &depth, nullptr));
    EXPECT_EQ(depth, squareDepth);
    ASSERT_TRUE(portable::ReadDepthStencil(m_device, 100, 384, &depth, nullptr));
    EXPECT_EQ(depth, 1.0f) << "a line writes no depth";
}

// A link drawn along an axis that is shorter than the link, as the program's first frame after
// a chain of lengths 2 and 0.5 has it: the later line wins on every pixel they share, whatever
// rounding their interpolated depths would have had.
TEST_F(RasterisationTest, LaterLineOnTheSamePixelsWinsEverywhere)
{
    const D3DXVECTOR3 eye(-8.742278e-08f, 0.0f, -2.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 4.0f, 0.0f);
    const D3DXMATRIX projection = ProgramProjection();
    D3DXMATRIX view, viewProjection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);

    Line({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, viewProjection, 0xFFFF0000);
    Line({0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, viewProjection, kWhite);
    EXPECT_EQ(CountPixels(0xFFFF0000u), 0) << "pixels of the earlier line still showing";
}

TEST_F(RasterisationTest, NonFinitePrimitivesDrawNothing)
{
    Set(D3DRS_CULLMODE, D3DCULL_NONE);
    const float bad[] = {kNaN, kInf, -kInf};
    for (DWORD fill : {D3DFILL_POINT, D3DFILL_WIREFRAME, D3DFILL_SOLID})
    {
        Set(D3DRS_FILLMODE, fill);
        for (float value : bad)
        {
            for (int corner = 0; corner < 3; ++corner)
            {
                for (int axis = 0; axis < 3; ++axis)
                {
                    std::vector<D3DVECTOR> triangle = kClockwise;
                    float* coordinate = axis == 0   ? &triangle[corner].x
                                        : axis == 1 ? &triangle[corner].y
                                                    : &triangle[corner].z;
                    *coordinate = value;
                    Draw(triangle);
                }
            }
            Line({value, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, Identity());
            Line({0.0f, 0.0f, 0.5f}, {0.5f, value, 0.5f}, Identity());
        }
    }
    // Finite input that overflows in the transform, and a matrix of not-a-numbers.
    D3DXMATRIX big = Identity();
    big._11 = big._22 = 3e38f;
    ASSERT_EQ(m_device->SetTransform(D3DTS_WORLD, &big), D3D_OK);
    Draw({{-10.0f, -10.0f, 0.5f}, {0.0f, 10.0f, 0.5f}, {10.0f, -10.0f, 0.5f}});
    Line({-10.0f, 0.0f, 0.5f}, {10.0f, 0.0f, 0.5f}, big);
    D3DXMATRIX nan = Identity();
    nan._41 = kNaN;
    Line({-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, nan);
    EXPECT_EQ(Drawn(), 0);
}

TEST_F(RasterisationTest, DrawingNeedsAScene)
{
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    EXPECT_EQ(portable::DrawTriangleList(m_device, kClockwise.data(), kClockwise.size()), D3DERR_INVALIDCALL);
    const D3DXVECTOR3 points[] = {{-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}};
    const D3DXMATRIX identity = Identity();
    EXPECT_EQ(m_line->DrawTransform(points, 2, &identity, kRed), D3DERR_INVALIDCALL);
    EXPECT_EQ(Drawn(), 0);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
}
