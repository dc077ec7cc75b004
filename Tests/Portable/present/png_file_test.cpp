// PNG files and the headless presenter that writes them.
#include "Installed.h"
#include "SoftwareDeviceFixture.h"

#include "portable/headless_presenter.h"
#include "portable/png_file.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
std::string OutputPath(const std::string& name)
{
    const std::filesystem::path directory = std::filesystem::path(QUORVANE_TEST_OUTPUT_DIR) / "png";
    std::filesystem::create_directories(directory);
    return (directory / name).string();
}
} // namespace

TEST(PngFile, RoundTripKeepsEveryColourAndDropsTheXByte)
{
    const int width = 37;
    const int height = 11;
    const int pitch = 40; // rows with padding
    std::vector<uint32_t> pixels(static_cast<size_t>(pitch) * height, 0xDEADBEEF);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            pixels[y * pitch + x] = (static_cast<uint32_t>(x * 7) << 24) | (static_cast<uint32_t>(x * 6) << 16) |
                                    (static_cast<uint32_t>(y * 23) << 8) | static_cast<uint32_t>((x + y) * 5);
        }
    }
    const std::string path = OutputPath("round_trip.png");
    std::string error;
    ASSERT_TRUE(portable::WritePng(path, portable::FrameView{pixels.data(), width, height, pitch}, &error)) << error;
    portable::Image32 image;
    ASSERT_TRUE(portable::ReadPng(path, &image, &error)) << error;
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            EXPECT_EQ(image.At(x, y), 0xFF000000u | (pixels[y * pitch + x] & 0x00FFFFFFu)) << x << "," << y;
        }
    }
}

TEST(PngFile, FailuresAreReportedNotHidden)
{
    std::string error;
    portable::Image32 image;
    EXPECT_FALSE(portable::ReadPng(OutputPath("does_not_exist.png"), &image, &error));
    EXPECT_FALSE(error.empty());
    const uint32_t pixel = 0;
    error.clear();
    EXPECT_FALSE(portable::WritePng(OutputPath("no/such/dir.png"), portable::FrameView{&pixel, 1, 1, 1}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(portable::WritePng(OutputPath("empty.png"), portable::FrameView{nullptr, 0, 0, 0}, &error));
    EXPECT_FALSE(portable::ReadPng(OutputPath("empty.png"), nullptr, &error));
}

using HeadlessPresenterTest = test_support::SoftwareDeviceTest;

TEST_F(HeadlessPresenterTest, KeepsTheLastPresentedFrameAndWritesIt)
{
    portable::HeadlessPresenter presenter;
    std::string error;
    EXPECT_FALSE(presenter.HasFrame());
    EXPECT_FALSE(presenter.WriteLastFrame(OutputPath("nothing.png"), &error));
    {
        const harness::InstalledPresenter installed(&presenter);
        ClearAll(0xFF405060);
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        // The back buffer is undefined after a discard Present: the frame is drawn whole again.
        ClearAll(0xFF102030);
        const D3DRECT rect{100, 50, 110, 60};
        ASSERT_EQ(m_device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF8000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_device->Present(nullptr, nullptr, test_support::FakeWindow(3), nullptr), D3D_OK);
    }
    // Later frames do not touch the kept one, though the device turns between two buffers and
    // would come back to the kept frame's.
    for (int frame = 0; frame < 3; ++frame)
    {
        ClearAll(0xFF000000);
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }

    EXPECT_EQ(presenter.FrameCount(), 2);
    EXPECT_EQ(presenter.LastWindow(), test_support::FakeWindow(3));
    ASSERT_EQ(presenter.LastFrame().width, 1024);
    ASSERT_EQ(presenter.LastFrame().height, 768);
    EXPECT_EQ(presenter.LastFrame().At(0, 0), 0xFF102030u);
    EXPECT_EQ(presenter.LastFrame().At(105, 55), 0xFFFF8000u);

    const std::string path = OutputPath("headless_frame.png");
    ASSERT_TRUE(presenter.WriteLastFrame(path, &error)) << error;
    portable::Image32 image;
    ASSERT_TRUE(portable::ReadPng(path, &image, &error)) << error;
    EXPECT_EQ(image.pixels, presenter.LastFrame().pixels);
}

// The device's frames are kept without a copy; a frame handed to Present, whose view is valid
// only during the call, is copied.
TEST_F(HeadlessPresenterTest, KeepsTheDevicesFrameItselfAndCopiesAPassingOne)
{
    portable::HeadlessPresenter presenter;
    const harness::InstalledPresenter installed(&presenter);
    ClearAll(0xFF102030);
    const portable::Surface32 drawn = BackBuffer();
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(presenter.LastFrameView().pixels, drawn.pixels);
    EXPECT_NE(BackBuffer().pixels, drawn.pixels); // the device draws on in its other buffer

    uint32_t passing[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    presenter.Present(test_support::FakeWindow(5), portable::FrameView{passing, 2, 2, 2});
    passing[0] = 0;
    EXPECT_EQ(presenter.FrameCount(), 2);
    EXPECT_NE(presenter.LastFrameView().pixels, passing);
    EXPECT_EQ(presenter.LastFrame().At(0, 0), 0xFF000001u);
    EXPECT_EQ(presenter.LastFrame().At(1, 1), 0xFF000004u);
}
