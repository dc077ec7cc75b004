// The web page's descriptions of the menu and the dialogs (Portable/backends/browser_describe.cpp),
// read back as the page reads them (JSON.parse): the program's own menu and New Chain template,
// and the program's 8-bit texts carried through JSON unchanged.
#include "Json.h"
#include "browser_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using portable::browser::DescribeDialog;
using portable::browser::DescribeMenu;
using portable::browser::JsonString;
using test_support::Json;

HWND FakeWindow(uintptr_t number)
{
    return reinterpret_cast<HWND>(number);
}

Json Parsed(const std::string& text)
{
    Json value;
    std::string error;
    EXPECT_TRUE(Json::Parse(text, value, error)) << error << ": " << text;
    return value;
}

struct MenuEntry
{
    const char* text; // nullptr: a separator
    int id;
};

void ExpectItems(const Json& items, const std::vector<MenuEntry>& expected, const std::string& where)
{
    ASSERT_EQ(items.kind, Json::Kind::Array) << where;
    ASSERT_EQ(items.items.size(), expected.size()) << where;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const Json& item = items[i];
        if (expected[i].text == nullptr)
        {
            EXPECT_TRUE(item["separator"].boolean) << where << " " << i;
            EXPECT_FALSE(item.Has("text")) << where << " " << i;
            continue;
        }
        EXPECT_EQ(item["text"].string, expected[i].text) << where << " " << i;
        EXPECT_EQ(item["id"].number, expected[i].id) << where << " " << i;
        EXPECT_FALSE(item.Has("items")) << where << " " << i;
    }
}

TEST(BrowserDescribe, TheProgramsMenuWithItsTextsIdsAndSeparators)
{
    const portable::resources::Menu* menu = portable::resources::ProgramResources().FindMenu(101);
    ASSERT_NE(menu, nullptr);
    const Json bar = Parsed(DescribeMenu(*menu));
    ASSERT_EQ(bar.items.size(), 2u);
    EXPECT_EQ(bar[0]["text"].string, "File");
    ExpectItems(bar[0]["items"],
                {{"New Chain", 40001},
                 {nullptr, 0},
                 {"Open Debug Console", 40002},
                 {"Close Debug Console", 40003},
                 {nullptr, 0},
                 {"Exit", 40004}},
                "File");
    EXPECT_EQ(bar[1]["text"].string, "Help");
    ExpectItems(bar[1]["items"], {{"How To", 40005}, {"About", 40006}}, "Help");
}

struct ControlFacts
{
    const char* kind;
    int id;
    double window;
    const char* text;
    int x, y, width, height;
    bool tabStop, isDefault;
    double labelFor; // labels only
};

TEST(BrowserDescribe, TheNewChainTemplateInItsOrderWithLabelsTiedToTheirEdits)
{
    portable::DialogInfo info;
    info.dialog = FakeWindow(500);
    info.layout = portable::resources::ProgramResources().FindDialog(102);
    ASSERT_NE(info.layout, nullptr);
    // The windows of OK, Cancel, edit 1002, the two labels and edit 1003, in template order.
    for (uintptr_t number : {501, 502, 503, 504, 505, 506})
    {
        info.controls.push_back(FakeWindow(number));
    }
    const Json dialog = Parsed(DescribeDialog(info));
    EXPECT_EQ(dialog["caption"].string, "New Chain");
    EXPECT_EQ(dialog["width"].number, 249);
    EXPECT_EQ(dialog["height"].number, 93);
    EXPECT_EQ(dialog["fontFace"].string, "MS Shell Dlg");
    EXPECT_EQ(dialog["fontSize"].number, 8);
    const ControlFacts expected[] = {
        {"button", 1, 501, "OK", 126, 72, 50, 14, true, true, 0},
        {"button", 2, 502, "Cancel", 192, 72, 50, 14, true, false, 0},
        {"edit", 1002, 503, "", 108, 18, 60, 14, true, false, 0},
        {"label", -1, 504, "Link 1 Length:", 30, 18, 46, 8, false, false, 503},
        {"label", -1, 505, "Link 2 Length:", 30, 42, 46, 8, false, false, 506},
        {"edit", 1003, 506, "", 108, 42, 60, 14, true, false, 0},
    };
    const Json& controls = dialog["controls"];
    ASSERT_EQ(controls.items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const ControlFacts& facts = expected[i];
        const Json& control = controls[i];
        EXPECT_EQ(control["kind"].string, facts.kind) << i;
        EXPECT_EQ(control["id"].number, facts.id) << i;
        EXPECT_EQ(control["window"].number, facts.window) << i;
        EXPECT_EQ(control["text"].string, facts.text) << i;
        EXPECT_EQ(control["x"].number, facts.x) << i;
        EXPECT_EQ(control["y"].number, facts.y) << i;
        EXPECT_EQ(control["width"].number, facts.width) << i;
        EXPECT_EQ(control["height"].number, facts.height) << i;
        EXPECT_EQ(control["tabStop"].boolean, facts.tabStop) << i;
        EXPECT_EQ(control["default"].boolean, facts.isDefault) << i;
        // An edit says how much it takes (the default limit); a label which edit it names.
        EXPECT_EQ(control.Has("limit"), facts.kind == std::string("edit")) << i;
        if (control.Has("limit"))
        {
            EXPECT_EQ(control["limit"].number, 32767) << i;
        }
        EXPECT_EQ(control.Has("labelFor"), facts.kind == std::string("label")) << i;
        EXPECT_EQ(control["labelFor"].number, facts.labelFor) << i;
    }
}

TEST(BrowserDescribe, ADialogWithoutItsWindowsOrTemplateStaysWellFormed)
{
    portable::DialogInfo info;
    EXPECT_EQ(Parsed(DescribeDialog(info)).kind, Json::Kind::Null);
    info.layout = portable::resources::ProgramResources().FindDialog(102);
    const Json dialog = Parsed(DescribeDialog(info)); // no control windows at all
    ASSERT_EQ(dialog.kind, Json::Kind::Object);
    const Json& controls = dialog["controls"];
    ASSERT_EQ(controls.items.size(), info.layout->controls.size());
    for (const Json& control : controls.items)
    {
        EXPECT_EQ(control["window"].number, 0);
        if (control.Has("labelFor"))
        {
            EXPECT_EQ(control["labelFor"].number, 0);
        }
    }
}

// Every text reads back byte for byte: quotes, backslashes and control characters escaped, and
// the program's 8-bit characters (Windows-1252, € „ … among them) as they are, for the page to
// decode with the same decoding as every other text it is given.
TEST(BrowserJsonString, EveryTextReadsBackByteForByte)
{
    const std::string texts[] = {
        "plain text",
        "a \"quote\" and a \\",
        "two\nlines\tand a tab\r",
        "\x01 and \x1f and \x7f",
        "\x80 euro, \x84low quote\x85, \x93quotes\x94",
        "\x81 has no character",
        "caf\xe9 \xff",
        "",
    };
    for (const std::string& text : texts)
    {
        const std::string json = JsonString(text);
        const Json value = Parsed(json);
        EXPECT_EQ(value.kind, Json::Kind::String) << json;
        EXPECT_EQ(value.string, text) << json;
        for (const char c : json)
        {
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << "a raw control character in " << json;
        }
    }
}
} // namespace
