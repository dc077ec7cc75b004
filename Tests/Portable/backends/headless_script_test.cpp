// The headless script: every command read, keys by name or code, and a clear error naming the
// line for every malformed one.
#include "headless_script.h"

#include "portable/win32_user.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
using portable::headless::Command;
namespace script = portable::script;
using portable::headless::KeyCode;
using portable::headless::ParseScript;

TEST(HeadlessScript, ReadsEveryCommandAndSkipsCommentsAndBlankLines)
{
    // The odd spacing is deliberate input: one line ends in \r\n, one starts with two spaces, and
    // one names its key in hex. If the carriage return stayed on the word, "RETURN\r" would match
    // no key name.
    const std::string text = "# a comment\n"
                             "\n"
                             "frames 3\n"
                             "down RETURN\r\n"
                             "  up 0x0D\n"
                             "repeat numpad8\n"
                             "menu 40001\n"
                             "type 1002 2.5 and more\n"
                             "type 1003\n"
                             "click 1\n"
                             "escape\n"
                             "ok\n"
                             "close\n"
                             "capture start\n"
                             "capture end.png\n"
                             "console-close\n";
    std::vector<Command> commands;
    std::string error;
    ASSERT_TRUE(ParseScript(text, commands, error)) << error;
    // Sixteen lines less the comment and the blank one leave 14 commands. The check has to be
    // fatal, because the lines below index up to commands[13] and would read past the end of a
    // shorter vector.
    ASSERT_EQ(commands.size(), 14u);
    EXPECT_EQ(commands[0].kind, script::Verb::Frames);
    EXPECT_EQ(commands[0].number, 3);
    // Line numbers start at 1 and count skipped lines too: "frames 3" is the first command but
    // stands on the third line, after the comment and the blank line. Error messages count in the
    // same way.
    EXPECT_EQ(commands[0].line, 3);
    EXPECT_EQ(commands[1].kind, script::Verb::KeyDown);
    EXPECT_EQ(commands[1].key, static_cast<UINT>(VK_RETURN));
    EXPECT_EQ(commands[2].kind, script::Verb::KeyUp);
    // 0x0D is the code of VK_RETURN, so the hex word here and the name in the command before it
    // end as the same key.
    EXPECT_EQ(commands[2].key, static_cast<UINT>(VK_RETURN));
    EXPECT_EQ(commands[3].kind, script::Verb::KeyRepeat);
    EXPECT_EQ(commands[3].key, static_cast<UINT>(VK_NUMPAD8));
    EXPECT_EQ(commands[4].kind, script::Verb::Menu);
    EXPECT_EQ(commands[4].number, 40001);
    EXPECT_EQ(commands[5].kind, script::Verb::Type);
    EXPECT_EQ(commands[5].number, 1002);
    // The text of a type command is the rest of the line, inner spaces included, not just the next
    // word.
    EXPECT_EQ(commands[5].text, "2.5 and more");
    // "type 1003" has an id and nothing after it, which is accepted as an empty text. Leaving out
    // the id as well is an error.
    EXPECT_EQ(commands[6].text, "");
    EXPECT_EQ(commands[7].kind, script::Verb::Click);
    EXPECT_EQ(commands[8].kind, script::Verb::Escape);
    EXPECT_EQ(commands[9].kind, script::Verb::Ok);
    EXPECT_EQ(commands[10].kind, script::Verb::Close);
    // A capture name without an extension gains ".png", while "end.png" below keeps its own and
    // does not become "end.png.png".
    EXPECT_EQ(commands[11].text, "start.png");
    EXPECT_EQ(commands[12].text, "end.png");
    EXPECT_EQ(commands[13].kind, script::Verb::ConsoleClose);
}

TEST(HeadlessScript, TheExampleInTheDocumentationReads)
{
    // The path is built from the source directory given at build time, so the test finds the
    // document whatever directory it is run from. Moving or renaming the example means changing
    // this line.
    std::ifstream file(std::string(QUORVANE_SOURCE_DIR) + "/docs/example.script");
    ASSERT_TRUE(file) << "docs/example.script";
    std::ostringstream text;
    text << file.rdbuf();
    std::vector<Command> commands;
    std::string error;
    EXPECT_TRUE(ParseScript(text.str(), commands, error)) << error;
    // A file with no commands in it would show nothing about the example, so a successful parse
    // alone is not enough.
    EXPECT_FALSE(commands.empty());
}

// KeyCode answers 0 for a word that is no key, which works because valid codes run from 1 to 254.
// Callers must therefore test for 0 before using the result as a key.
TEST(HeadlessScript, KeysByNameOrCode)
{
    struct Case
    {
        const char* word;
        UINT code;
    };
    // Names ignore case and may carry the VK_ prefix. Folding matters for letters: the code of W
    // is 0x57, whereas the character 'w' is 0x77, which is the code of F8. Numbers must be used up
    // entirely, so "12x" gives 0 rather than 12, and 255 falls just outside the range.
    const Case cases[] = {
        {"RETURN", VK_RETURN},
        {"enter", VK_RETURN},
        {"VK_NUMPAD1", VK_NUMPAD1},
        {"W", 'W'},
        {"w", 'W'},
        {"F10", VK_F10},
        {"ALT", VK_MENU},
        {"ESCAPE", VK_ESCAPE},
        {"13", 13},
        {"0x57", 0x57},
        {"254", 254},
        {"0", 0},
        {"255", 0},
        {"NUMPAD", 0},
        {"F13", 0},
        {"-1", 0},
        {"12x", 0},
        {"", 0},
    };
    for (const Case& each : cases)
    {
        EXPECT_EQ(KeyCode(each.word), each.code) << each.word;
    }
}

// Numbers are decimal or 0x hex, with or without leading zeros; never octal.
TEST(HeadlessScript, NumbersAreDecimalOrHexNeverOctal)
{
    struct Case
    {
        const char* line;
        long number;
    };
    // Automatic base detection as in strtol with base 0 would read "010" as 8 and stop in "09"
    // after the zero. Hex still needs its prefix: 0x9C41 is 36864 + 3072 + 64 + 1 = 40001. The
    // values -1, 65535 and 100000000 are the outermost ones accepted. These lines have no newline
    // at the end, so an unterminated last line must be read too.
    const Case cases[] = {
        {"frames 010", 10},  {"frames 09", 9},      {"frames 0", 0},        {"frames 0x10", 16},
        {"frames 0X1f", 31}, {"frames 0x0010", 16}, {"menu 040001", 40001}, {"menu 0x9C41", 40001},
        {"click 01", 1},     {"menu -1", -1},       {"menu 65535", 65535},  {"frames 100000000", 100000000},
    };
    for (const Case& each : cases)
    {
        std::vector<Command> commands;
        std::string error;
        ASSERT_TRUE(ParseScript(each.line, commands, error)) << each.line << ": " << error;
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].number, each.number) << each.line;
    }
    // KeyCode is called directly here because it takes words outside a script as well; read as
    // octal, "013" would be 11 and "010" would be 8.
    EXPECT_EQ(KeyCode("013"), 13u) << "a key code with a leading zero is decimal too";
    EXPECT_EQ(KeyCode("010"), 10u);
}

// Ids by the names Resources/resource.h gives them, as well as by number.
TEST(HeadlessScript, IdsByTheirNamesFromTheResourceHeader)
{
    struct Case
    {
        const char* line;
        script::Verb kind;
        long id;
    };
    // The expected ids are written as plain numbers instead of the header's constants, so
    // renumbering an id there shows up here as a failure. IDC_STATIC is -1, the lowest id the
    // parser takes.
    const Case cases[] = {
        {"menu ID_FILE_NEWCHAIN", script::Verb::Menu, 40001},
        {"menu ID_FILE_OPENDEBUGCONSOLE", script::Verb::Menu, 40002},
        {"menu ID_FILE_CLOSEDEBUGCONSOLE", script::Verb::Menu, 40003},
        {"menu ID_FILE_EXIT", script::Verb::Menu, 40004},
        {"menu ID_HELP_HOWTO", script::Verb::Menu, 40005},
        {"menu ID_HELP_ABOUT", script::Verb::Menu, 40006},
        {"type IDC_LINK1LENGTH 2", script::Verb::Type, 1002},
        {"type IDC_LINK2LENGTH 0.5", script::Verb::Type, 1003},
        {"click IDC_STATIC", script::Verb::Click, -1},
    };
    for (const Case& each : cases)
    {
        std::vector<Command> commands;
        std::string error;
        ASSERT_TRUE(ParseScript(each.line, commands, error)) << each.line << ": " << error;
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].kind, each.kind) << each.line;
        EXPECT_EQ(commands[0].number, each.id) << each.line;
    }
    std::vector<Command> commands;
    std::string error;
    ASSERT_TRUE(ParseScript("type IDC_LINK1LENGTH  2.5 x", commands, error)) << error;
    // Just one space separates the id from the text. Of the two spaces in the input the second
    // belongs to the text, so a script can type leading blanks.
    EXPECT_EQ(commands[0].text, " 2.5 x") << "the text after a named id is kept as written";
}

// A message is made of the line number, the reason, the offending word where there is one, and the
// whole line as written. The full string is compared, so rewording a message in the parser means
// updating this table.
TEST(HeadlessScript, MalformedLinesStopWithTheLineNumberAndText)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // Several cases rule out what a plain strtol call would let through: a leading "+", a second
    // "0x" after the prefix, and trailing characters as in "1e3". The twenty nines exceed even a
    // 64-bit long, so overflow has to be refused like any value out of range. Resource names,
    // unlike key names, must match in case. A "#" starts a comment only at the beginning of a
    // line; after a command it counts as extra words.
    const Case cases[] = {
        {"frames 2\njump 4\n", "script line 2: unknown command \"jump\": jump 4"},
        {"frames\n", "script line 1: frames takes one value: frames"},
        {"frames two\n", "script line 1: not a frame count (0 to 100000000): two: frames two"},
        {"frames -1\n", "script line 1: not a frame count (0 to 100000000): -1: frames -1"},
        {"down\n", "script line 1: down takes one value: down"},
        {"down NOKEY\n", "script line 1: not a key (a name such as RETURN, NUMPAD8, W or F10, or a code from 1 to "
                         "254): NOKEY: down NOKEY"},
        {"# fine\nup 256\n", "script line 2: not a key (a name such as RETURN, NUMPAD8, W or F10, or a code from 1 to "
                             "254): 256: up 256"},
        {"menu 40001 40002\n", "script line 1: menu takes one value: menu 40001 40002"},
        {"click ok\n", "script line 1: not an id (a number from -1 to 65535, or a name from resource.h such as "
                       "ID_FILE_NEWCHAIN): ok: click ok"},
        {"menu 65536\n", "script line 1: not an id (a number from -1 to 65535, or a name from resource.h such as "
                         "ID_FILE_NEWCHAIN): 65536: menu 65536"},
        {"menu -2\n", "script line 1: not an id (a number from -1 to 65535, or a name from resource.h such as "
                      "ID_FILE_NEWCHAIN): -2: menu -2"},
        {"menu id_file_newchain\n", "script line 1: not an id (a number from -1 to 65535, or a name from resource.h "
                                    "such as ID_FILE_NEWCHAIN): id_file_newchain: menu id_file_newchain"},
        {"type IDC_LINK3LENGTH 2\n", "script line 1: not an id (a number from -1 to 65535, or a name from resource.h "
                                     "such as ID_FILE_NEWCHAIN): IDC_LINK3LENGTH: type IDC_LINK3LENGTH 2"},
        {"frames 0x\n", "script line 1: not a frame count (0 to 100000000): 0x: frames 0x"},
        {"frames 1e3\n", "script line 1: not a frame count (0 to 100000000): 1e3: frames 1e3"},
        {"frames +3\n", "script line 1: not a frame count (0 to 100000000): +3: frames +3"},
        {"frames 0x0x1\n", "script line 1: not a frame count (0 to 100000000): 0x0x1: frames 0x0x1"},
        {"frames 99999999999999999999\n", "script line 1: not a frame count (0 to 100000000): 99999999999999999999: "
                                          "frames 99999999999999999999"},
        {"type\n", "script line 1: type takes an id and a text: type"},
        {"escape now\n", "script line 1: escape takes nothing after it: escape now"},
        {"frames 1 # one frame\n", "script line 1: frames takes one value: frames 1 # one frame"},
        {"capture ../up\n", "script line 1: a capture name must be a plain file name (no '/' and no '..'): ../up: "
                            "capture ../up"},
        {"capture a/b\n", "script line 1: a capture name must be a plain file name (no '/' and no '..'): a/b: "
                          "capture a/b"},
        {"capture ..\n", "script line 1: a capture name must be a plain file name (no '/' and no '..'): ..: "
                         "capture .."},
        {"capture\n", "script line 1: capture takes one value: capture"},
    };
    for (const Case& each : cases)
    {
        std::vector<Command> commands;
        std::string error;
        // A non-fatal check lets the remaining cases run after one fails. What the command list
        // holds after a failed parse is not tested, so callers should not rely on it.
        EXPECT_FALSE(ParseScript(each.text, commands, error)) << each.text;
        EXPECT_EQ(error, each.error);
    }
}
// The recorder writes with the same vocabulary the reader takes: every command word reads back as
// its verb, and every key's written word (its name, else its code) reads back as that key.
TEST(HeadlessScript, EveryWordTheRecorderWritesReadsBackAsWhatItWrote)
{
    using script::Verb;
    // The list is kept by hand: a verb added to the enum is covered only once it is named here.
    for (const Verb verb :
         {Verb::Frames, Verb::KeyDown, Verb::KeyUp, Verb::KeyRepeat, Verb::Menu, Verb::Type, Verb::Click, Verb::Escape,
          Verb::Ok, Verb::Close, Verb::CloseMain, Verb::Capture, Verb::ConsoleClose})
    {
        Verb read = Verb::Frames;
        ASSERT_TRUE(script::VerbNamed(script::WordOf(verb), read)) << script::WordOf(verb);
        EXPECT_EQ(read, verb) << script::WordOf(verb);
    }
    // The loop covers the whole range KeyCode accepts. A key without a name is written in decimal,
    // so a recorded script can hold any of these codes and still be read.
    for (UINT vk = 1; vk <= 254; ++vk)
    {
        const std::string name = script::KeyNameOf(vk);
        EXPECT_EQ(KeyCode(name.empty() ? std::to_string(vk) : name), vk) << name;
    }
    // VK_RETURN is also read as "enter", so the order of its names decides what a recording
    // contains.
    EXPECT_EQ(script::KeyNameOf(VK_RETURN), "RETURN") << "the first of a key's names is the one written";
    EXPECT_EQ(script::KeyNameOf(VK_MENU), "ALT");
    // The digit key 1 has the code 49 and is written as "49". Writing "1" would play back as code
    // 1, a different key.
    EXPECT_EQ(script::KeyNameOf('1'), "") << "a digit key is written as its code, since \"1\" reads as the code 1";
}
} // namespace
