// The platform's output files when writes fail part way: a file size limit (RLIMIT_FSIZE, with
// SIGXFSZ ignored) makes every write beyond N bytes fail as a full disk does, wherever the test
// runs. A file written in pieces keeps its whole pieces and no part of the one cut short; a file
// replaced at once keeps what it held, and no temporary file is left beside it. And the files a
// replacement must respect or reach: a read-only file, a link to a file not made yet, a name of
// the longest length.
#include "portable/output_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

fs::path FreshFolder(const std::string& name)
{
    const fs::path folder = fs::path(::testing::TempDir()) / "quorvane-output-files" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string Contents(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Writes beyond `bytes` fail (EFBIG) while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int) = SIG_DFL;
};

TEST(PieceFile, APieceCutShortIsCutOffAndTheFileEndsWithTheLastWholePiece)
{
    const fs::path path = FreshFolder("pieces") / "recording.script";
    portable::PieceFile file;
    std::string why;
    ASSERT_TRUE(file.Open(path.string(), why)) << why;
    const std::string piece = "type IDC_LINK1LENGTH 12345678\n"; // 30 bytes
    {
        const FileSizeLimit limit(100);
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(file.Append(piece, why)) << why;
        }
        EXPECT_FALSE(file.Append(piece, why)) << "the fourth piece crosses the limit";
        EXPECT_EQ(why, "File too large");
    }
    EXPECT_FALSE(file.IsOpen()) << "nothing more is written after a piece was cut";
    EXPECT_EQ(Contents(path), piece + piece + piece);
}

TEST(PieceFile, AnythingButARegularFileIsRefusedWithoutWaiting)
{
    const fs::path folder = FreshFolder("not-regular");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0666), 0);
    portable::PieceFile file;
    std::string why;
    EXPECT_FALSE(file.Open((folder / "fifo").string(), why)) << "a FIFO nobody reads";
    EXPECT_FALSE(file.Open("/dev/null", why));
    EXPECT_EQ(why, "it is not a regular file");
    EXPECT_FALSE(file.Open(folder.string(), why));
}

TEST(ReplaceFile, AWriteThatFailsLeavesTheFileAsItWasAndNothingBesideIt)
{
    const fs::path folder = FreshFolder("replace-fails");
    const fs::path path = folder / "last.png";
    std::ofstream(path) << "an earlier picture";
    const std::string picture(5000, 'p');
    std::string why;
    {
        const FileSizeLimit limit(1000);
        EXPECT_FALSE(portable::ReplaceFile(path.string(), picture.data(), picture.size(), why));
    }
    EXPECT_EQ(why, "File too large");
    EXPECT_EQ(Contents(path), "an earlier picture");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"last.png"});
}

TEST(ReplaceFile, AWholeWriteReplacesTheFileKeepingItsPermissionsAndTheLinkToIt)
{
    const fs::path folder = FreshFolder("replace");
    const fs::path path = folder / "last.png";
    std::ofstream(path) << "an earlier picture";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("last.png", folder / "link.png");
    std::string why;
    ASSERT_TRUE(portable::ReplaceFile((folder / "link.png").string(), "new", 3, why)) << why;
    EXPECT_EQ(Contents(path), "new");
    EXPECT_TRUE(fs::is_symlink(folder / "link.png")) << "the link is kept, the file it names replaced";
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0666), 0);
    EXPECT_FALSE(portable::ReplaceFile((folder / "fifo").string(), "new", 3, why));
    EXPECT_EQ(why, "it is not a regular file");
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
}
// A file made read-only, in a folder anyone may write, and a user other than root (nobody, when
// the test runs as root, who may write any file): the file is neither accepted at start-up as one
// that can be replaced nor replaced, as writing it in place would not be.
TEST(ReplaceFile, AFileThatTakesNoWritesIsNotReplaced)
{
    const fs::path folder = FreshFolder("read-only");
    fs::permissions(folder, fs::perms::all);
    const fs::path path = folder / "last.png";
    std::ofstream(path) << "an earlier picture";
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EXIT(
        {
            constexpr uid_t kNobody = 65534;
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            {
                std::_Exit(3);
            }
            std::string why;
            const bool accepted = portable::CanMakeFileBeside(path.string(), why);
            const bool replaced = portable::ReplaceFile(path.string(), "new", 3, why);
            std::fprintf(stderr, "accepted %d, replaced %d: %s\n", accepted, replaced, why.c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "accepted 0, replaced 0: Permission denied");
    EXPECT_EQ(Contents(path), "an earlier picture");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"last.png"});
}

// A link to a file that does not exist yet: the write makes that file, and the link stays.
TEST(ReplaceFile, AWriteThroughALinkToAMissingFileMakesThatFile)
{
    const fs::path folder = FreshFolder("missing-link");
    fs::create_directory(folder / "frames");
    fs::create_symlink("frames/last.png", folder / "link.png");
    fs::create_symlink("link.png", folder / "link-to-link.png");
    std::string why;
    EXPECT_TRUE(portable::CanMakeFileBeside((folder / "link-to-link.png").string(), why)) << why;
    ASSERT_TRUE(portable::ReplaceFile((folder / "link-to-link.png").string(), "new", 3, why)) << why;
    EXPECT_EQ(Contents(folder / "frames" / "last.png"), "new");
    EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
    EXPECT_TRUE(fs::is_symlink(folder / "link-to-link.png"));
    EXPECT_EQ(Names(folder / "frames"), std::vector<std::string>{"last.png"});
}

// A loop of links names no file: it is refused, and left as it was.
TEST(ReplaceFile, ALoopOfLinksIsRefusedAndLeftAsItWas)
{
    const fs::path folder = FreshFolder("link-loop");
    fs::create_symlink("second.png", folder / "first.png");
    fs::create_symlink("first.png", folder / "second.png");
    std::string why;
    EXPECT_FALSE(portable::CanMakeFileBeside((folder / "first.png").string(), why));
    EXPECT_EQ(why, std::strerror(ELOOP));
    EXPECT_FALSE(portable::ReplaceFile((folder / "first.png").string(), "new", 3, why));
    EXPECT_EQ(why, std::strerror(ELOOP));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "first.png")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "second.png")));
    EXPECT_EQ(Names(folder).size(), 2u);
}

// A name as long as a file's name may be (the temporary file's name cannot simply add to it): the
// file can be made, written and replaced, and nothing is left beside it.
TEST(ReplaceFile, AFileWithTheLongestNameIsWrittenAndReplaced)
{
    const fs::path folder = FreshFolder("long-name");
    const fs::path path = folder / std::string(NAME_MAX, 'n');
    std::string why;
    EXPECT_TRUE(portable::CanMakeFileBeside(path.string(), why)) << why;
    EXPECT_TRUE(portable::CanWriteInPlace(path.string(), why)) << why;
    ASSERT_TRUE(portable::ReplaceFile(path.string(), "first", 5, why)) << why;
    ASSERT_TRUE(portable::ReplaceFile(path.string(), "second", 6, why)) << why;
    EXPECT_EQ(Contents(path), "second");
    EXPECT_EQ(Names(folder), std::vector<std::string>{path.filename().string()});
}
// Where a file replaced at once goes is decided when it is named: a link put at its name later is
// replaced, not followed, and a folder put in the place of its folder is not written to. Nothing
// outside what was checked is ever made.
TEST(ReplaceFile, WhatIsPutInThePlaceOfANamedFileOrItsFolderLaterIsNotFollowed)
{
    const fs::path root = FreshFolder("decided");
    fs::create_directories(root / "out");
    fs::create_directories(root / "elsewhere");
    const std::string atName = (root / "out" / "link.png").string();
    const std::string inFolder = (root / "out" / "moved.png").string();
    std::string error;
    ASSERT_TRUE(portable::PlanFile({"a capture", "the capture", atName}, error)) << error;
    ASSERT_TRUE(portable::PlanFile({"another capture", "the capture", inFolder}, error)) << error;

    fs::create_symlink(root / "victim.png", atName);
    std::string why;
    ASSERT_TRUE(portable::ReplaceFile(atName, "new", 3, why)) << why;
    EXPECT_FALSE(fs::exists(root / "victim.png"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(atName)));
    EXPECT_EQ(Contents(atName), "new");

    fs::rename(root / "out", root / "out-moved");
    fs::create_directory_symlink(root / "elsewhere", root / "out");
    ASSERT_TRUE(portable::ReplaceFile(inFolder, "new", 3, why)) << why;
    EXPECT_TRUE(Names(root / "elsewhere").empty()) << "written through the folder put in the place of the one named";
    EXPECT_EQ(Contents(root / "out-moved" / "moved.png"), "new");
}

// A file opened afresh as NAME in a fresh folder; its path.
fs::path OpenFresh(portable::PieceFile& file, const std::string& folder, const std::string& name)
{
    const fs::path path = FreshFolder(folder) / name;
    std::string why;
    EXPECT_TRUE(file.Open(path.string(), why)) << why;
    return path;
}

// A file written as the run goes knows when it is no longer at its name: removed, or another
// file put there, what was written to it is lost.
TEST(PieceFile, AFileRemovedOrReplacedIsNoLongerAtItsName)
{
    portable::PieceFile file;
    const fs::path path = OpenFresh(file, "still-at-its-name", "recording.script");
    std::string why;
    ASSERT_TRUE(file.Append("a line\n", why)) << why;
    EXPECT_TRUE(file.StillAtItsName(why)) << why;

    fs::remove(path);
    EXPECT_FALSE(file.StillAtItsName(why));
    EXPECT_EQ(why, "it was removed during the run");

    std::ofstream(path) << "another file\n";
    EXPECT_FALSE(file.StillAtItsName(why));
    EXPECT_EQ(why, "another file took its name during the run");
}

// A start refused after its files were opened removes those it made, and only those.
TEST(PieceFile, OnlyAFileThatOpenMadeIsRemovedAgain)
{
    const fs::path folder = FreshFolder("remove-if-made");
    std::ofstream(folder / "earlier.txt") << "an earlier transcript\n";
    portable::PieceFile made;
    portable::PieceFile earlier;
    std::string why;
    ASSERT_TRUE(made.Open((folder / "new.txt").string(), why)) << why;
    ASSERT_TRUE(earlier.Open((folder / "earlier.txt").string(), why)) << why;
    made.RemoveIfMade();
    earlier.RemoveIfMade();
    EXPECT_FALSE(fs::exists(folder / "new.txt"));
    EXPECT_TRUE(fs::exists(folder / "earlier.txt"));
    EXPECT_FALSE(made.IsOpen());
}

// Appends through a second descriptor reach the one file opened, whatever is at its name now.
TEST(PieceFile, ASecondDescriptorWritesToTheFileOpenedNotToItsName)
{
    portable::PieceFile file;
    const fs::path path = OpenFresh(file, "duplicate", "console.txt");
    const fs::path folder = path.parent_path();
    ASSERT_TRUE(file.IsOpen());
    fs::rename(path, folder / "moved.txt");
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    const int fd = file.Duplicate();
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(::write(fd, "text\n", 5), 5);
    ::close(fd);
    EXPECT_EQ(Contents(folder / "moved.txt"), "text\n");
}
} // namespace
