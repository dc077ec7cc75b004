// The desktop's keys without a display: on an X server that refuses detectable auto-repeat, a
// held key comes as release-and-press pairs with one time stamp, and only such a release is taken
// for the first half of a repeat.
#include "gtk_parts.h"

#include <gtest/gtest.h>

namespace
{
using portable::gtk::KeyTranslator;

GdkEventKey KeyEvent(GdkEventType type, guint16 keycode, guint32 time)
{
    GdkEventKey event{};
    event.type = type;
    event.hardware_keycode = keycode;
    event.time = time;
    return event;
}

TEST(DesktopKeys, OnlyAReleaseFollowedByAPressOfTheSameKeyAtTheSameTimeIsARepeat)
{
    struct Case
    {
        const char* what;
        GdkEventKey release;
        bool nextIsKey;
        GdkEventKey next;
        bool repeat;
    };
    const Case cases[] = {
        {"the pair of an auto-repeat", KeyEvent(GDK_KEY_RELEASE, 40, 1000), true, KeyEvent(GDK_KEY_PRESS, 40, 1000),
         true},
        {"a press a moment later: the key was let go", KeyEvent(GDK_KEY_RELEASE, 40, 1000), true,
         KeyEvent(GDK_KEY_PRESS, 40, 1001), false},
        {"another key pressed at once", KeyEvent(GDK_KEY_RELEASE, 40, 1000), true, KeyEvent(GDK_KEY_PRESS, 41, 1000),
         false},
        {"another release next", KeyEvent(GDK_KEY_RELEASE, 40, 1000), true, KeyEvent(GDK_KEY_RELEASE, 40, 1000), false},
        {"a press is never half of a repeat", KeyEvent(GDK_KEY_PRESS, 40, 1000), true,
         KeyEvent(GDK_KEY_PRESS, 40, 1000), false},
        {"nothing waiting", KeyEvent(GDK_KEY_RELEASE, 40, 1000), false, {}, false},
    };
    for (const Case& each : cases)
    {
        GdkEvent next{};
        next.key = each.next;
        EXPECT_EQ(KeyTranslator::IsAutoRepeatRelease(each.release, each.nextIsKey ? &next : nullptr), each.repeat)
            << each.what;
    }
}
} // namespace
