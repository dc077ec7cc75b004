// The key table: presses, holds and releases as the message handler and the frame update drive
// them, and codes outside the table ignored.
#include "cInput.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr WPARAM kEnter = 0x0D;

class KeyTable : public ::testing::Test
{
protected:
    void SetUp() override { input->Clear(); }
    cInput* input = cInput::GetInstance();
};

TEST_F(KeyTable, GetInstanceReturnsTheSameTable)
{
    EXPECT_EQ(cInput::GetInstance(), input);
}

TEST_F(KeyTable, ClearedTableHasNoKeyHeldOrPressed)
{
    for (WPARAM key = 0; key < cInput::kKeyCount; ++key)
    {
        EXPECT_FALSE(input->IsKeyDown(key)) << key;
        EXPECT_FALSE(input->IsKeyPressed(key)) << key;
    }
}

// One key through press, frames held with auto-repeat, release and a second press, as the
// message handler and the frame update drive it.
TEST_F(KeyTable, PressHoldReleaseAndPressAgain)
{
    input->KeyDown(kEnter);
    EXPECT_TRUE(input->IsKeyDown(kEnter));
    EXPECT_TRUE(input->IsKeyPressed(kEnter)) << "first frame after the key went down";
    input->CopyCurrentToPrevious();

    for (int frame = 0; frame < 5; ++frame)
    {
        input->KeyDown(kEnter); // auto-repeat
        EXPECT_TRUE(input->IsKeyDown(kEnter));
        EXPECT_FALSE(input->IsKeyPressed(kEnter)) << "auto-repeat is not a new press, frame " << frame;
        input->CopyCurrentToPrevious();
    }

    input->KeyUp(kEnter);
    EXPECT_FALSE(input->IsKeyDown(kEnter));
    EXPECT_FALSE(input->IsKeyPressed(kEnter));
    input->CopyCurrentToPrevious();
    EXPECT_EQ(input->m_previous[kEnter], 0);

    input->KeyDown(kEnter);
    EXPECT_TRUE(input->IsKeyPressed(kEnter)) << "a new press after the release";
}

TEST_F(KeyTable, KeyDownWithoutFrameCopyStillCountsAsOnePress)
{
    // Two key-downs before any frame ran: the second saves the first's state as previous.
    input->KeyDown('W');
    input->KeyDown('W');
    EXPECT_TRUE(input->IsKeyDown('W'));
    EXPECT_FALSE(input->IsKeyPressed('W'));
}

TEST_F(KeyTable, PressAndReleaseBetweenFramesIsNeverSeen)
{
    input->KeyDown('A');
    input->KeyUp('A');
    EXPECT_FALSE(input->IsKeyDown('A'));
    EXPECT_FALSE(input->IsKeyPressed('A'));
}

TEST_F(KeyTable, CodesAboveTheTableAreIgnored)
{
    const unsigned char before[cInput::kKeyCount] = {};
    for (WPARAM key : {WPARAM{256}, WPARAM{0x1234}, ~WPARAM{0}})
    {
        input->KeyDown(key);
        EXPECT_FALSE(input->IsKeyDown(key));
        EXPECT_FALSE(input->IsKeyPressed(key));
        input->KeyUp(key);
    }
    EXPECT_EQ(0, std::memcmp(input->m_current, before, sizeof(before)));
    EXPECT_EQ(0, std::memcmp(input->m_previous, before, sizeof(before)));
}
} // namespace
