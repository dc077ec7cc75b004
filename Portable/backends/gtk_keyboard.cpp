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
// arrives as presses without releases; a press of a key already down is a repeat, which the
// window system turns into a further key-down with the previous-state bit set, as on Windows.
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
    {GDK_KEY_BackSpace, 0x08},    {GDK_KEY_Tab, 0x09},          {GDK_KEY_ISO_Left_Tab, 0x09},
    {GDK_KEY_Clear, 0x0C},        {GDK_KEY_Return, 0x0D},       {GDK_KEY_KP_Enter, 0x0D},
    {GDK_KEY_Shift_L, 0x10},      {GDK_KEY_Shift_R, 0x10},      {GDK_KEY_Control_L, 0x11},
    {GDK_KEY_Control_R, 0x11},    {GDK_KEY_Alt_L, 0x12},        {GDK_KEY_Alt_R, 0x12},
    {GDK_KEY_Meta_L, 0x12},       {GDK_KEY_Meta_R, 0x12},       {GDK_KEY_ISO_Level3_Shift, 0x12},
    {GDK_KEY_Pause, 0x13},        {GDK_KEY_Caps_Lock, 0x14},    {GDK_KEY_Escape, 0x1B},
    {GDK_KEY_space, 0x20},        {GDK_KEY_Page_Up, 0x21},      {GDK_KEY_Page_Down, 0x22},
    {GDK_KEY_End, 0x23},          {GDK_KEY_Home, 0x24},         {GDK_KEY_Left, 0x25},
    {GDK_KEY_Up, 0x26},           {GDK_KEY_Right, 0x27},        {GDK_KEY_Down, 0x28},
    {GDK_KEY_Select, 0x29},       {GDK_KEY_Print, 0x2C},        {GDK_KEY_Insert, 0x2D},
    {GDK_KEY_Delete, 0x2E},       {GDK_KEY_Help, 0x2F},         {GDK_KEY_Super_L, 0x5B},
    {GDK_KEY_Super_R, 0x5C},      {GDK_KEY_Menu, 0x5D},         {GDK_KEY_KP_Home, 0x24},
    {GDK_KEY_KP_Up, 0x26},        {GDK_KEY_KP_Page_Up, 0x21},   {GDK_KEY_KP_Left, 0x25},
    {GDK_KEY_KP_Begin, 0x0C},     {GDK_KEY_KP_Right, 0x27},     {GDK_KEY_KP_End, 0x23},
    {GDK_KEY_KP_Down, 0x28},      {GDK_KEY_KP_Page_Down, 0x22}, {GDK_KEY_KP_Insert, 0x2D},
    {GDK_KEY_KP_Delete, 0x2E},    {GDK_KEY_KP_Multiply, 0x6A},  {GDK_KEY_KP_Add, 0x6B},
    {GDK_KEY_KP_Separator, 0x6C}, {GDK_KEY_KP_Subtract, 0x6D},  {GDK_KEY_KP_Decimal, 0x6E},
    {GDK_KEY_KP_Divide, 0x6F},    {GDK_KEY_Num_Lock, 0x90},     {GDK_KEY_Scroll_Lock, 0x91},
    {GDK_KEY_semicolon, 0xBA},    {GDK_KEY_equal, 0xBB},        {GDK_KEY_comma, 0xBC},
    {GDK_KEY_minus, 0xBD},        {GDK_KEY_period, 0xBE},       {GDK_KEY_slash, 0xBF},
    {GDK_KEY_grave, 0xC0},        {GDK_KEY_bracketleft, 0xDB},  {GDK_KEY_backslash, 0xDC},
    {GDK_KEY_bracketright, 0xDD}, {GDK_KEY_apostrophe, 0xDE},   {GDK_KEY_less, 0xE2},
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
        return 0x60 + (keysym - GDK_KEY_KP_0); // VK_NUMPAD0..VK_NUMPAD9
    }
    if (keysym >= GDK_KEY_F1 && keysym <= GDK_KEY_F24)
    {
        return 0x70 + (keysym - GDK_KEY_F1); // VK_F1..VK_F24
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
    const bool wasDown = m_down[code] != 0;
    m_down[code] = press ? 1 : 0;
    m_codeOfKeycode[keycode] = press ? static_cast<uint8_t>(code) : 0;
    out.virtualKey = code;
    out.action = !press ? KeyAction::Up : (wasDown ? KeyAction::Repeat : KeyAction::Down);
    out.systemKey = code == VK_F10 || code == VK_MENU || (event.state & GDK_MOD1_MASK) != 0;
    return true;
}

void KeyTranslator::Reset()
{
    for (uint8_t& down : m_down)
    {
        down = 0;
    }
    for (uint8_t& code : m_codeOfKeycode)
    {
        code = 0;
    }
}
std::vector<UINT> KeyTranslator::ReleaseAll()
{
    std::vector<UINT> held;
    for (UINT code = 0; code < 256; ++code)
    {
        if (m_down[code] != 0)
        {
            held.push_back(code);
        }
    }
    Reset();
    return held;
}
} // namespace portable::gtk
