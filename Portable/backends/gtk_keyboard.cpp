// GTK 3 desktop backend: key events to Win32 key messages.
// Implements VirtualKeyOf and KeyTranslator of gtk_parts.h.
//
// The virtual-key code follows the key, not the character it types: the key's hardware keycode is
// looked up in the keyboard map with no modifiers, so Shift and Caps Lock never change the code
// ('a' and 'A' are both 0x41, '!' is still '1'), and the layout decides which letter a key is, as
// on Windows. Keypad keys are the exception: they take the keysym that X delivered, which follows
// Num Lock (KP_4 -> VK_NUMPAD4 while on, KP_Left -> VK_LEFT while off). Both Enter keys are
// VK_RETURN. F10, the Alt keys and every key pressed while Alt is held are system keys.
//
// Auto-repeat: the X server is asked for detectable auto-repeat (gtk_display.cpp), so a held key
// arrives as presses without releases; a press of a key already down is a repeat. Which keys are
// down for the program is the window system's to know (PostKeyEvent); the translator keeps only
// the code each held key went down with.
#include "gtk_parts.h"

#include <gdk/gdkkeysyms.h>

namespace portable::gtk
{
namespace
{
struct KeysymCode
{
    guint keysym;
    UINT code;
};

// Keys whose keysym does not already say the code (letters and digits are computed).
constexpr KeysymCode kNamedKeys[] = {
    {GDK_KEY_BackSpace, VK_BACK},
    {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},
    {GDK_KEY_Clear, VK_CLEAR},
    {GDK_KEY_Return, VK_RETURN},
    {GDK_KEY_KP_Enter, VK_RETURN},
    {GDK_KEY_Shift_L, VK_SHIFT},
    {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL},
    {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},
    {GDK_KEY_Alt_R, VK_MENU},
    {GDK_KEY_Meta_L, VK_MENU},
    {GDK_KEY_Meta_R, VK_MENU},
    {GDK_KEY_ISO_Level3_Shift, VK_MENU},
    {GDK_KEY_Pause, VK_PAUSE},
    {GDK_KEY_Caps_Lock, VK_CAPITAL},
    {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_space, VK_SPACE},
    {GDK_KEY_Page_Up, VK_PRIOR},
    {GDK_KEY_Page_Down, VK_NEXT},
    {GDK_KEY_End, VK_END},
    {GDK_KEY_Home, VK_HOME},
    {GDK_KEY_Left, VK_LEFT},
    {GDK_KEY_Up, VK_UP},
    {GDK_KEY_Right, VK_RIGHT},
    {GDK_KEY_Down, VK_DOWN},
    {GDK_KEY_Select, VK_SELECT},
    {GDK_KEY_Print, VK_SNAPSHOT},
    {GDK_KEY_Insert, VK_INSERT},
    {GDK_KEY_Delete, VK_DELETE},
    {GDK_KEY_Help, VK_HELP},
    {GDK_KEY_Super_L, VK_LWIN},
    {GDK_KEY_Super_R, VK_RWIN},
    {GDK_KEY_Menu, VK_APPS},
    // Keypad keys with Num Lock off: the keys of the same meaning.
    {GDK_KEY_KP_Home, VK_HOME},
    {GDK_KEY_KP_Up, VK_UP},
    {GDK_KEY_KP_Page_Up, VK_PRIOR},
    {GDK_KEY_KP_Left, VK_LEFT},
    {GDK_KEY_KP_Begin, VK_CLEAR},
    {GDK_KEY_KP_Right, VK_RIGHT},
    {GDK_KEY_KP_End, VK_END},
    {GDK_KEY_KP_Down, VK_DOWN},
    {GDK_KEY_KP_Page_Down, VK_NEXT},
    {GDK_KEY_KP_Insert, VK_INSERT},
    {GDK_KEY_KP_Delete, VK_DELETE},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY},
    {GDK_KEY_KP_Add, VK_ADD},
    {GDK_KEY_KP_Separator, VK_SEPARATOR},
    {GDK_KEY_KP_Subtract, VK_SUBTRACT},
    {GDK_KEY_KP_Decimal, VK_DECIMAL},
    {GDK_KEY_KP_Divide, VK_DIVIDE},
    {GDK_KEY_Num_Lock, VK_NUMLOCK},
    {GDK_KEY_Scroll_Lock, VK_SCROLL},
    {GDK_KEY_semicolon, VK_OEM_1},
    {GDK_KEY_equal, VK_OEM_PLUS},
    {GDK_KEY_comma, VK_OEM_COMMA},
    {GDK_KEY_minus, VK_OEM_MINUS},
    {GDK_KEY_period, VK_OEM_PERIOD},
    {GDK_KEY_slash, VK_OEM_2},
    {GDK_KEY_grave, VK_OEM_3},
    {GDK_KEY_bracketleft, VK_OEM_4},
    {GDK_KEY_backslash, VK_OEM_5},
    {GDK_KEY_bracketright, VK_OEM_6},
    {GDK_KEY_apostrophe, VK_OEM_7},
    {GDK_KEY_less, VK_OEM_102},
};

bool IsKeypad(guint keysym)
{
    return keysym >= GDK_KEY_KP_Space && keysym <= GDK_KEY_KP_9;
}

UINT CodeOfKeysym(guint keysym)
{
    if (keysym >= GDK_KEY_a && keysym <= GDK_KEY_z)
    {
        return 'A' + (keysym - GDK_KEY_a);
    }
    if (keysym >= GDK_KEY_A && keysym <= GDK_KEY_Z)
    {
        return 'A' + (keysym - GDK_KEY_A);
    }
    if (keysym >= GDK_KEY_0 && keysym <= GDK_KEY_9)
    {
        return '0' + (keysym - GDK_KEY_0);
    }
    if (keysym >= GDK_KEY_KP_0 && keysym <= GDK_KEY_KP_9)
    {
        return VK_NUMPAD0 + (keysym - GDK_KEY_KP_0);
    }
    if (keysym >= GDK_KEY_F1 && keysym <= GDK_KEY_F24)
    {
        return VK_F1 + (keysym - GDK_KEY_F1); // to VK_F24
    }
    for (const KeysymCode& named : kNamedKeys)
    {
        if (named.keysym == keysym)
        {
            return named.code;
        }
    }
    return 0;
}

// The keysym of the key with no modifiers in the event's layout group.
guint BaseKeysym(const GdkEventKey& event)
{
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
    guint keysym = 0;
    if (keymap != nullptr &&
        gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode, static_cast<GdkModifierType>(0),
                                            event.group, &keysym, nullptr, nullptr, nullptr))
    {
        return keysym;
    }
    return gdk_keyval_to_lower(event.keyval);
}

} // namespace

UINT VirtualKeyOf(const GdkEventKey& event)
{
    const guint base = BaseKeysym(event);
    return CodeOfKeysym(IsKeypad(base) ? event.keyval : base);
}

bool KeyTranslator::Translate(const GdkEventKey& event, Key& out)
{
    const bool press = event.type == GDK_KEY_PRESS;
    const uint8_t keycode = static_cast<uint8_t>(event.hardware_keycode & 0xFF);
    // A key goes up with the code it went down with, even if Num Lock or the layout changed
    // while it was held: otherwise its code would stay down for the program.
    UINT code = !press && m_codeOfKeycode[keycode] != 0 ? m_codeOfKeycode[keycode] : VirtualKeyOf(event);
    if (code == 0 || code > 0xFE)
    {
        return false;
    }
    const bool wasDown = m_codeOfKeycode[keycode] != 0;
    m_codeOfKeycode[keycode] = press ? static_cast<uint8_t>(code) : 0;
    out.virtualKey = code;
    out.action = !press ? KeyAction::Up : (wasDown ? KeyAction::Repeat : KeyAction::Down);
    out.systemKey = code == VK_F10 || code == VK_MENU || (event.state & GDK_MOD1_MASK) != 0;
    return true;
}

bool KeyTranslator::IsAutoRepeatRelease(const GdkEventKey& release, const GdkEvent* next)
{
    if (release.type != GDK_KEY_RELEASE || next == nullptr || next->type != GDK_KEY_PRESS)
    {
        return false;
    }
    const GdkEventKey& press = next->key;
    return press.hardware_keycode == release.hardware_keycode && press.time == release.time &&
           press.window == release.window;
}

void KeyTranslator::Reset()
{
    for (uint8_t& code : m_codeOfKeycode)
    {
        code = 0;
    }
}

std::vector<UINT> KeyTranslator::ReleaseAll()
{
    bool held[256] = {};
    for (const uint8_t code : m_codeOfKeycode)
    {
        held[code] = code != 0;
    }
    std::vector<UINT> codes;
    for (UINT code = 1; code < 256; ++code)
    {
        if (held[code])
        {
            codes.push_back(code);
        }
    }
    Reset();
    return codes;
}
} // namespace portable::gtk
