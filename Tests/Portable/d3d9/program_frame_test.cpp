// The program's first frame drawn on the software device the way the renderer and the chain
// draw it (text aside): the axes from the start-up camera and the chain's four spheres and two
// links, checked by pixel probes. The frame is written to the test output folder to look at.
#include "ImageCompare.h"
#include "SoftwareDeviceFixture.h"

#include "portable/headless_presenter.h"

#include <filesystem>
#include <limits>

namespace
{
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
} // namespace

class ProgramFrameTest : public test_support::SoftwareDeviceTest
{
protected:
    void SetUp() override
    {
        SoftwareDeviceTest::SetUp();
        ASSERT_EQ(m_device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, TRUE), D3D_OK);
        ASSERT_EQ(m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE), D3D_OK);
        ASSERT_EQ(m_device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(250, 250, 250)), D3D_OK);
        ASSERT_EQ(D3DXCreateLine(m_device, &m_line), D3D_OK);
        ASSERT_EQ(D3DXCreateSphere(m_device, 0.05f, 6, 6, &m_sphere, nullptr), D3D_OK);
        portable::SetPresenter(&m_presenter);
    }
    void TearDown() override
    {
        portable::SetPresenter(nullptr);
        if (m_line != nullptr)
        {
            m_line->Release();
        }
        if (m_sphere != nullptr)
        {
            m_sphere->Release();
        }
        SoftwareDeviceTest::TearDown();
    }

    // One frame as the engine draws it, the camera `distance` from the origin on the negative z
    // axis looking along +z (the start-up camera is 2 away).
    void DrawFrame(float distance, const D3DXVECTOR3 chain[4])
    {
        // The renderer's projection (45 degrees, 1024 / 768, 0.1 to 1000) and the camera's view,
        // written out here so the image depends on the device alone, not on the maths library.
        D3DXMATRIX projection{};
        const float h = 2.41421356f; // 1 / tan(pi / 8)
        projection._11 = h / (1024.0f / 768.0f);
        projection._22 = h;
        projection._33 = 1000.0f / (1000.0f - 0.1f);
        projection._34 = 1.0f;
        projection._43 = -0.1f * 1000.0f / (1000.0f - 0.1f);
        m_device->SetTransform(D3DTS_PROJECTION, &projection);
        // Eye on the negative z axis looking at the origin, y up: a shift along z.
        D3DXMATRIX view{};
        view._11 = view._22 = view._33 = view._44 = 1.0f;
        view._43 = distance;
        m_device->SetTransform(D3DTS_VIEW, &view);
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        ClearAll(0xFF000032);
        m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        // view x projection: only the last row changes, (0, 0, distance, 1) x projection.
        D3DXMATRIX viewProjection = projection;
        viewProjection._43 = distance * projection._33 + projection._43;
        viewProjection._44 = distance * projection._34;
        auto line = [&](D3DXVECTOR3 from, D3DXVECTOR3 to, D3DCOLOR color)
        {
            const D3DXVECTOR3 points[] = {from, to};
            EXPECT_EQ(m_line->DrawTransform(points, 2, &viewProjection, color), D3D_OK);
        };
        auto sphere = [&](const D3DXVECTOR3& p)
        {
            D3DXMATRIX world{};
            world._11 = world._22 = world._33 = world._44 = 1.0f;
            world._41 = p.x;
            world._42 = p.y;
            world._43 = p.z;
            m_device->SetTransform(D3DTS_WORLD, &world);
            EXPECT_EQ(m_sphere->DrawSubset(0), D3D_OK);
        };
        line({0, 0, 0}, {1, 0, 0}, kRed);
        line({0, 0, 0}, {0, 1, 0}, kGreen);
        line({0, 0, 0}, {0, 0, 1}, 0xFF0000FF);
        sphere(chain[0]);
        sphere(chain[1]);
        sphere(chain[2]);
        line(chain[0], chain[1], kWhite);
        line(chain[1], chain[2], kWhite);
        sphere(chain[3]);
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }

    // The checks read the presented frame.
    portable::FrameView Frame() const override { return m_presenter.LastFrameView(); }

    portable::HeadlessPresenter m_presenter;
    ID3DXLine* m_line = nullptr;
    ID3DXMesh* m_sphere = nullptr;
};

TEST_F(ProgramFrameTest, StartUpCameraShowsTheAxesAndTheChain)
{
    const D3DXVECTOR3 chain[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0.5f, 0, 0.5f}};
    DrawFrame(2.0f, chain);
    ASSERT_TRUE(m_presenter.HasFrame());
    const std::filesystem::path directory = std::filesystem::path(QUORVANE_TEST_OUTPUT_DIR) / "frames";
    std::filesystem::create_directories(directory);
    std::string error;
    EXPECT_TRUE(m_presenter.WriteLastFrame((directory / "program_first_frame.png").string(), &error)) << error;
    EXPECT_TRUE(test_support::MatchesGolden(m_presenter.LastFrameView(), "program_first_frame"));

    // The Y axis runs up from the centre: (0, 1, 0) at distance 2 is at y = 2.41421 / 2 = 1.2071,
    // beyond the top, so the whole column above the start sphere is green.
    EXPECT_EQ(Pixel(512, 100), kGreen);
    EXPECT_EQ(Pixel(512, 0), kGreen);
    // The X axis (red) is covered by the white link from (0,0,0) to (1,0,0) drawn over it; the
    // link continues past the axis's end to (2,0,0): x = 2 * 1.81066 / 2 = 1.81, off the right.
    EXPECT_EQ(Pixel(900, 384), kWhite);
    EXPECT_EQ(Pixel(1023, 384), kWhite);
    // The target sphere at (0.5, 0, 0.5): distance 2.5, x = 0.5 * 1.81066 / 2.5 = 0.362, column 697.
    EXPECT_GT(CountNot(kBackground, 680, 360, 715, 375), 0);
    // Nothing left of the centre but the sphere at the start point.
    EXPECT_EQ(CountNot(kBackground, 0, 0, 480, 768), 0);
    // Nothing below the spheres.
    EXPECT_EQ(CountNot(kBackground, 0, 430, 1024, 768), 0);
}

TEST_F(ProgramFrameTest, AFailedSolveShowsOnlyTheStartAndTargetSpheres)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const D3DXVECTOR3 chain[4] = {{0, 0, 0}, {nan, nan, nan}, {nan, nan, nan}, {0.5f, 0, 0.5f}};
    DrawFrame(2.0f, chain);
    // No links and no joint or end sphere: right of the target sphere only the red X axis shows,
    // and where the first link covered it before, it is red now.
    EXPECT_EQ(CountNot(kBackground, 730, 0, 1024, 384), 0);
    EXPECT_EQ(CountNot(kBackground, 730, 385, 1024, 768), 0);
    EXPECT_EQ(Pixel(900, 384), kRed);
    EXPECT_EQ(Pixel(600, 384), kRed);
    EXPECT_EQ(Pixel(990, 384), kBackground);                 // the axis ends at x = 0.905, column 975
    EXPECT_GT(CountNot(kBackground, 680, 360, 715, 375), 0); // the target sphere
    EXPECT_GT(CountNot(kBackground, 490, 360, 510, 375), 0); // the start sphere
}
