// The web page's descriptions of the menu and the dialogs (Portable/backends/browser_describe.cpp):
// the program's own menu and New Chain template as the page receives them, and the escaping of
// the program's 8-bit texts into JSON.
#include "browser_parts.h"

#include <gtest/gtest.h>

namespace
{
using portable::browser::DescribeDialog;
using portable::browser::DescribeMenu;
using portable::browser::JsonString;

HWND FakeWindow(uintptr_t number)
{
    return reinterpret_cast<HWND>(number);
}

TEST(BrowserDescribe, TheProgramsMenuWithItsTextsIdsAndSeparators)
{
    const portable::resources::Menu* menu = portable::resources::ProgramResources().FindMenu(101);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(DescribeMenu(*menu),
              "[{\"text\":\"File\",\"items\":[{\"text\":\"New Chain\",\"id\":40001},{\"separator\":true},"
              "{\"text\":\"Open Debug Console\",\"id\":40002},{\"text\":\"Close Debug Console\",\"id\":40003},"
              "{\"separator\":true},{\"text\":\"Exit\",\"id\":40004}]},"
              "{\"text\":\"Help\",\"items\":[{\"text\":\"How To\",\"id\":40005},{\"text\":\"About\",\"id\":40006}]}]");
}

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
    EXPECT_EQ(DescribeDialog(info),
              "{\"caption\":\"New Chain\",\"width\":249,\"height\":93,\"fontFace\":\"MS Shell Dlg\",\"fontSize\":8,"
              "\"controls\":["
              "{\"kind\":\"button\",\"id\":1,\"window\":501,\"text\":\"OK\",\"x\":126,\"y\":72,\"width\":50,"
              "\"height\":14,\"tabStop\":true,\"default\":true},"
              "{\"kind\":\"button\",\"id\":2,\"window\":502,\"text\":\"Cancel\",\"x\":192,\"y\":72,\"width\":50,"
              "\"height\":14,\"tabStop\":true,\"default\":false},"
              "{\"kind\":\"edit\",\"id\":1002,\"window\":503,\"text\":\"\",\"x\":108,\"y\":18,\"width\":60,"
              "\"height\":14,\"tabStop\":true,\"default\":false,\"limit\":32767},"
              "{\"kind\":\"label\",\"id\":-1,\"window\":504,\"text\":\"Link 1 Length:\",\"x\":30,\"y\":18,"
              "\"width\":46,\"height\":8,\"tabStop\":false,\"default\":false,\"labelFor\":503},"
              "{\"kind\":\"label\",\"id\":-1,\"window\":505,\"text\":\"Link 2 Length:\",\"x\":30,\"y\":42,"
              "\"width\":46,\"height\":8,\"tabStop\":false,\"default\":false,\"labelFor\":506},"
              "{\"kind\":\"edit\",\"id\":1003,\"window\":506,\"text\":\"\",\"x\":108,\"y\":42,\"width\":60,"
              "\"height\":14,\"tabStop\":true,\"default\":false,\"limit\":32767}]}");
}

TEST(BrowserDescribe, ADialogWithoutItsWindowsOrTemplateStaysWellFormed)
{
    portable::DialogInfo info;
    EXPECT_EQ(DescribeDialog(info), "null");
    info.layout = portable::resources::ProgramResources().FindDialog(102);
    const std::string text = DescribeDialog(info); // no control windows at all
    EXPECT_NE(text.find("\"labelFor\":0"), std::string::npos);
    EXPECT_NE(text.find("\"window\":0"), std::string::npos);
}

struct Escape
{
    const char* text;
    const char* json;
};

const Escape kEscapes[] = {
    {"plain text", "\"plain text\""},
    {"a \"quote\" and a \\", "\"a \\\"quote\\\" and a \\\\\""},
    {"two\nlines\tand a tab", "\"two\\nlines\\tand a tab\""},
    {"\x01 and \x1f and \x7f", "\"\\u0001 and \\u001f and \\u007f\""},
    {"\x80 euro, \x93quotes\x94", "\"\\u20ac euro, \\u201cquotes\\u201d\""},
    {"\x81 has no character", "\"\\ufffd has no character\""},
    {"caf\xe9 \xff", "\"caf\\u00e9 \\u00ff\""},
    {"", "\"\""},
};

class BrowserJsonString : public ::testing::TestWithParam<Escape>
{
};

TEST_P(BrowserJsonString, EscapesWindows1252TextForJson)
{
    EXPECT_EQ(JsonString(GetParam().text), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(Texts, BrowserJsonString, ::testing::ValuesIn(kEscapes));
} // namespace
