// Browser backend: the menu and the dialogs described as JSON for the page, which builds its
// HTML menu bar and dialogs from them. Implements JsonString, DescribeMenu and DescribeDialog of
// browser_parts.h; plain C++, so it is built and tested natively too.
#include "browser_parts.h"

#include "portable/win32_user.h"

#include <cstdio>
#include <cstdlib>

namespace portable::browser
{
namespace
{
void AppendEscape(std::string& out, unsigned code)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code & 0xFFFFu);
    out += escape;
}

void AppendItems(std::string& out, const std::vector<resources::MenuItem>& items)
{
    out += '[';
    for (size_t i = 0; i < items.size(); ++i)
    {
        const resources::MenuItem& item = items[i];
        if (i > 0)
        {
            out += ',';
        }
        if (item.separator)
        {
            out += "{\"separator\":true}";
            continue;
        }
        out += "{\"text\":" + JsonString(item.text);
        if (item.popup)
        {
            out += ",\"items\":";
            AppendItems(out, item.children);
        }
        else
        {
            out += ",\"id\":" + std::to_string(item.id);
        }
        out += '}';
    }
    out += ']';
}

const char* KindName(resources::ControlKind kind)
{
    switch (kind)
    {
    case resources::ControlKind::DefPushButton:
    case resources::ControlKind::PushButton:
        return "button";
    case resources::ControlKind::Edit:
        return "edit";
    case resources::ControlKind::LeftText:
        return "label";
    }
    return "label";
}

// The edit a label names: on the label's row (tops within two dialog units) and to its right.
int EditBeside(const resources::DialogTemplate& layout, const resources::DialogControl& label)
{
    for (size_t i = 0; i < layout.controls.size(); ++i)
    {
        const resources::DialogControl& control = layout.controls[i];
        if (control.kind == resources::ControlKind::Edit && std::abs(control.y - label.y) <= 2 &&
            control.x >= label.x + label.cx)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string WindowNumber(HWND window)
{
    return std::to_string(reinterpret_cast<uintptr_t>(window));
}
} // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\')
        {
            out += '\\';
            out += c;
        }
        else if (byte == '\n')
        {
            out += "\\n";
        }
        else if (byte == '\t')
        {
            out += "\\t";
        }
        else if (byte < 0x20 || byte == 0x7F)
        {
            AppendEscape(out, byte);
        }
        else
        {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string DescribeMenu(const resources::Menu& menu)
{
    std::string out;
    AppendItems(out, menu.items);
    return out;
}

std::string DescribeDialog(const DialogInfo& info)
{
    if (info.layout == nullptr)
    {
        return "null";
    }
    const resources::DialogTemplate& layout = *info.layout;
    std::string out = "{\"caption\":" + JsonString(layout.caption);
    out += ",\"width\":" + std::to_string(layout.cx) + ",\"height\":" + std::to_string(layout.cy);
    out += ",\"fontFace\":" + JsonString(layout.fontSize > 0 ? layout.fontFace : std::string());
    out += ",\"fontSize\":" + std::to_string(layout.fontSize > 0 ? layout.fontSize : 8);
    out += ",\"controls\":[";
    for (size_t i = 0; i < layout.controls.size(); ++i)
    {
        const resources::DialogControl& control = layout.controls[i];
        const HWND window = i < info.controls.size() ? info.controls[i] : nullptr;
        if (i > 0)
        {
            out += ',';
        }
        out += "{\"kind\":\"" + std::string(KindName(control.kind)) + "\"";
        out += ",\"id\":" + std::to_string(control.id) + ",\"window\":" + WindowNumber(window);
        out += ",\"text\":" + JsonString(control.text);
        out += ",\"x\":" + std::to_string(control.x) + ",\"y\":" + std::to_string(control.y);
        out += ",\"width\":" + std::to_string(control.cx) + ",\"height\":" + std::to_string(control.cy);
        out += std::string(",\"tabStop\":") + ((control.style & WS_TABSTOP) != 0 ? "true" : "false");
        out +=
            std::string(",\"default\":") + (control.kind == resources::ControlKind::DefPushButton ? "true" : "false");
        if (control.kind == resources::ControlKind::Edit)
        {
            out += ",\"limit\":" + std::to_string(kDefaultEditLimit);
        }
        if (control.kind == resources::ControlKind::LeftText)
        {
            const int edit = EditBeside(layout, control);
            const HWND named =
                edit >= 0 && static_cast<size_t>(edit) < info.controls.size() ? info.controls[edit] : nullptr;
            out += ",\"labelFor\":" + WindowNumber(named);
        }
        out += '}';
    }
    out += "]}";
    return out;
}
} // namespace portable::browser
