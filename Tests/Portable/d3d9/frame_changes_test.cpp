// The tiles that each presented frame is said to differ in from the frame its device presented
// before it: none where neither frame drew anything over its clear, the tiles that either of them
// drew, every tile after a write through the back buffer, and no map at all where the device
// cannot tell (its first frame, a clear to another colour, a Reset). That the map holds every
// pixel that does differ is checked over random scenes in clear_shortcuts_test.cpp.
#include "Installed.h"
#include "SoftwareDeviceFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace
{
using Tile = std::pair<int, int>; // column, row

// Keeps the tiles that the last frame was said to differ in.
class TilesPresenter final : public portable::IPresenter
{
public:
    void Present(HWND, const portable::FrameView& frame) override
    {
        told = frame.changedTiles != nullptr;
        tiles.clear();
        count = 0;
        if (told)
        {
            EXPECT_EQ(frame.changedTileSize, 16);
            const int down = (frame.height + frame.changedTileSize - 1) / frame.changedTileSize;
            for (int row = 0; row < down; ++row)
            {
                for (int column = 0; column < frame.changedTilesAcross; ++column)
                {
                    ++count;
                    if (frame.changedTiles[row * frame.changedTilesAcross + column] != 0)
                    {
                        tiles.insert({column, row});
                    }
                }
            }
        }
    }
    bool told = false;
    std::set<Tile> tiles;
    int count = 0; // tiles in the frame
};

class FrameChanges : public test_support::SoftwareDeviceTest
{
protected:
    TilesPresenter m_presenter;
    const harness::InstalledPresenter m_installed{&m_presenter};
};

constexpr uint32_t kBlack = 0xFF000000u;

struct Step
{
    const char* what;
    bool reset;              // Reset the device first
    uint32_t clear;          // the whole clear that starts the frame
    std::vector<RECT> boxes; // then filled in red
    bool told;               // whether the frame comes with a map
    std::set<Tile> tiles;    // the tiles it names
};

TEST_F(FrameChanges, EachFrameNamesTheTilesWhereItMayDiffer)
{
    const std::vector<Step> steps = {
        {"the first frame", false, kBackground, {{36, 36, 44, 44}}, false, {}},
        {"the same frame again", false, kBackground, {{36, 36, 44, 44}}, true, {{2, 2}}},
        {"nothing drawn after a box", false, kBackground, {}, true, {{2, 2}}},
        {"nothing drawn twice", false, kBackground, {}, true, {}},
        {"a box over four tiles", false, kBackground, {{30, 30, 34, 34}}, true, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
        {"a box in the corner",
         false,
         kBackground,
         {{1020, 760, 1100, 800}},
         true,
         {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {63, 47}}},
        {"a clear to another colour", false, kBlack, {}, false, {}},
        {"that colour again", false, kBlack, {}, true, {}},
        {"after a Reset", true, kBlack, {}, false, {}},
        {"after the Reset, the same again", false, kBlack, {}, true, {}},
    };
    for (const Step& step : steps)
    {
        if (step.reset)
        {
            D3DPRESENT_PARAMETERS parameters = harness::ProgramPresentParameters(test_support::FakeWindow());
            ASSERT_EQ(m_device->Reset(&parameters), D3D_OK) << step.what;
        }
        ClearAll(step.clear);
        for (const RECT& box : step.boxes)
        {
            const D3DRECT rect{box.left, box.top, box.right, box.bottom};
            ASSERT_EQ(m_device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK) << step.what;
        }
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK) << step.what;
        EXPECT_EQ(m_presenter.told, step.told) << step.what;
        EXPECT_EQ(m_presenter.tiles, step.tiles) << step.what;
    }
}

// Whatever is written through the back buffer's memory cannot be seen: every tile may differ.
TEST_F(FrameChanges, AWriteThroughTheBackBufferNamesEveryTile)
{
    for (int frame = 0; frame < 2; ++frame)
    {
        ClearAll();
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    ClearAll();
    BackBuffer().pixels[0] = 0xFFFFFFFFu;
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(m_presenter.told);
    EXPECT_EQ(static_cast<int>(m_presenter.tiles.size()), m_presenter.count);
    EXPECT_EQ(m_presenter.count, 64 * 48);
}
} // namespace
