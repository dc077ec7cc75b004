// The camera: its basis from the look vector, and the start-up view that shows world +X to the
// right and +Y upward.
#include "cCamera.h"

#include "FloatMath.h"

#include <gtest/gtest.h>

namespace
{
TEST(CameraBasis, StartsZeroWithWorldUp)
{
    const cCamera camera;
    const D3DXVECTOR3 zero(0, 0, 0);
    EXPECT_EQ(camera.m_position, zero);
    EXPECT_EQ(camera.m_look, zero);
    EXPECT_EQ(camera.m_side, zero);
    EXPECT_EQ(camera.m_up, zero);
    EXPECT_EQ(camera.m_worldUp, D3DXVECTOR3(0, 1, 0));
}

TEST(CameraBasis, SideAndUpFromTheLookVector)
{
    struct Case
    {
        D3DXVECTOR3 look, side, up;
    };
    const Case cases[] = {
        {{0, 0, 2}, {-2, 0, 0}, {0, 4, 0}},  // the start-up camera
        {{1, -1, 2}, {-2, 0, 1}, {1, 5, 2}}, // looking down: up is perpendicular, 1 - 5 + 4 = 0
        {{-3, 2, 0}, {0, 0, -3}, {6, 9, 0}}, // raised eye
        {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}},   // parallel to world up: no basis
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        cCamera camera;
        camera.m_look = c.look;
        camera.UpdateBasis();
        EXPECT_EQ(camera.m_side, c.side) << c.look.x << ", " << c.look.y << ", " << c.look.z;
        EXPECT_EQ(camera.m_up, c.up) << c.look.x << ", " << c.look.y << ", " << c.look.z;
        EXPECT_EQ(camera.m_look, c.look) << "the look vector is left alone";
    }
}

// The start-up camera: radius 2, angle -pi/2, height 0, looking at the origin. Its view must show
// world +X to the right and +Y upward, with the origin straight ahead.
TEST(CameraBasis, StartUpViewShowsXRightAndYUp)
{
    const float angle = -0x1.921fb6p+0f;
    cCamera camera;
    camera.m_position = D3DXVECTOR3(2 * CosF(angle), 0, 2 * SinF(angle));
    camera.m_look = D3DXVECTOR3(-camera.m_position.x, -0.0f, -camera.m_position.z);
    camera.UpdateBasis();
    const D3DXVECTOR3 at = camera.m_position + camera.m_look;
    D3DXMatrixLookAtLH(&camera.m_viewMatrix, &camera.m_position, &at, &camera.m_up);

    D3DXVECTOR3 origin(0, 0, 0), plusX(1, 0, 0), plusY(0, 1, 0);
    D3DXVec3TransformCoord(&origin, &origin, &camera.m_viewMatrix);
    D3DXVec3TransformCoord(&plusX, &plusX, &camera.m_viewMatrix);
    D3DXVec3TransformCoord(&plusY, &plusY, &camera.m_viewMatrix);
    EXPECT_NEAR(origin.x, 0, 1e-6f);
    EXPECT_NEAR(origin.y, 0, 1e-6f);
    EXPECT_NEAR(origin.z, 2, 1e-6f) << "the origin lies ahead of the eye";
    EXPECT_NEAR(plusX.x - origin.x, 1, 1e-6f) << "world +X is to the right";
    EXPECT_NEAR(plusX.y - origin.y, 0, 1e-6f);
    EXPECT_NEAR(plusY.y - origin.y, 1, 1e-6f) << "world +Y is up";
    EXPECT_NEAR(plusY.x - origin.x, 0, 1e-6f);
}
} // namespace
