// The platform's output files (portable/output_files.h).
#include "portable/output_files.h"

#include "portable/exit_codes.h"
#include "portable/write_all.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace portable
{
namespace
{
struct Planned
{
    PlannedFile file;
    std::string resolved;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

std::vector<Planned>& PlannedFiles()
{
    static std::vector<Planned> files;
    return files;
}

bool& OutputFailed()
{
    static bool failed = false;
    return failed;
}

// Where a file written for path really goes: path itself, or the file that the link at path names
// (through a chain of links), which need not exist yet: a write through a link whose file is
// missing makes that file, as opening it would.
std::string TargetOf(const std::string& path)
{
    constexpr int kMostLinks = 40; // as many as the system follows
    std::filesystem::path target = path;
    for (int links = 0; links < kMostLinks; ++links)
    {
        std::error_code failure;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, failure)))
        {
            break;
        }
        const std::filesystem::path named = std::filesystem::read_symlink(target, failure);
        if (failure)
        {
            break;
        }
        target = named.is_absolute() ? named : target.parent_path() / named;
    }
    return target.string();
}

// The file path names, with links, "." and ".." resolved as far as it exists and the rest as
// written: two paths of one file, existing or not, resolve alike.
std::string Resolved(const std::string& path)
{
    std::error_code failure;
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::absolute(TargetOf(path)), failure);
    return failure ? path : resolved.string();
}

std::string FolderOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
    {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new temporary file beside target (".NAME.XXXXXX"), or -1 with errno set. A name too long to
// take the eight characters added is cut short, so that a file of any name can be replaced.
int MakeTemporaryBeside(const std::string& target, std::string& temporary)
{
    const std::string pattern =
        FolderOf(target) + "/." + NameOf(target).substr(0, NAME_MAX - std::strlen("..XXXXXX")) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    temporary = name.data();
    return fd;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

bool PlanFile(const PlannedFile& file, std::string& error)
{
    Planned planned;
    planned.file = file;
    planned.resolved = Resolved(file.path);
    struct stat status
    {
    };
    if (::stat(file.path.c_str(), &status) == 0)
    {
        if (file.output && !S_ISREG(status.st_mode))
        {
            error = "Cannot write " + file.what + " " + file.path + ": it is not a regular file.";
            return false;
        }
        planned.exists = true;
        planned.device = status.st_dev;
        planned.inode = status.st_ino;
    }
    for (const Planned& before : PlannedFiles())
    {
        const bool same =
            before.resolved == planned.resolved ||
            (before.exists && planned.exists && before.device == planned.device && before.inode == planned.inode);
        if (same && (before.file.output || file.output))
        {
            const std::string names = file.path == before.file.path
                                          ? file.who + " and " + before.file.who + " name the same file, " + file.path
                                          : file.who + " (" + file.path + ") and " + before.file.who + " (" +
                                                before.file.path + ") name the same file";
            error = names + "; each output needs a file of its own.";
            return false;
        }
    }
    PlannedFiles().push_back(planned);
    return true;
}

bool ReplaceFile(const std::string& path, const void* data, size_t size, std::string& why)
{
    const std::string target = TargetOf(path);
    struct stat status
    {
    };
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode))
    {
        why = "it is not a regular file";
        return false;
    }
    // A file that does not take writes (made read-only) is not replaced either, and a loop of
    // links names no file to make.
    if ((exists && ::access(target.c_str(), W_OK) != 0) || (!exists && errno == ELOOP))
    {
        why = std::strerror(errno);
        return false;
    }
    std::string temporary;
    const int fd = MakeTemporaryBeside(target, temporary);
    if (fd < 0)
    {
        why = std::strerror(errno);
        return false;
    }
    // The permissions the file had, or a new file's; failing to set them loses nothing.
    (void)::fchmod(fd, exists ? (status.st_mode & 07777) : NewFileMode());
    bool written = WriteAll(fd, data, size, &why);
    if (::close(fd) != 0 && written)
    {
        why = std::strerror(errno);
        written = false;
    }
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0)
    {
        why = std::strerror(errno);
        written = false;
    }
    if (!written)
    {
        ::unlink(temporary.c_str());
    }
    return written;
}

bool CanMakeFileBeside(const std::string& path, std::string& why, const std::string& folderToBeMade)
{
    const std::string target = TargetOf(path);
    const bool exists = ::access(target.c_str(), F_OK) == 0;
    if ((exists && ::access(target.c_str(), W_OK) != 0) || (!exists && errno == ELOOP))
    {
        why = std::strerror(errno);
        return false;
    }
    const std::string folder = FolderOf(target);
    if (!folderToBeMade.empty() && ::access(folder.c_str(), F_OK) != 0 && Resolved(folder) == Resolved(folderToBeMade))
    {
        return true;
    }
    std::string temporary;
    const int fd = MakeTemporaryBeside(target, temporary);
    if (fd < 0)
    {
        why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(temporary.c_str());
    return true;
}

bool CanWriteInPlace(const std::string& path, std::string& why, const std::string& folderToBeMade)
{
    if (::access(path.c_str(), F_OK) == 0)
    {
        if (::access(path.c_str(), W_OK) != 0)
        {
            why = std::strerror(errno);
            return false;
        }
        return true;
    }
    return CanMakeFileBeside(path, why, folderToBeMade);
}

bool PieceFile::Open(const std::string& path, std::string& why)
{
    Close();
    // Never blocks on a FIFO (with no reader it fails); anything but a regular file is refused.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
    {
        why = std::strerror(errno);
        return false;
    }
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(fd);
        why = "it is not a regular file";
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    m_end = 0;
    return true;
}

bool PieceFile::Append(const std::string& piece, std::string& why)
{
    if (m_fd < 0)
    {
        why = "the file is closed";
        return false;
    }
    size_t written = 0;
    if (WriteAll(m_fd, piece, &why, &written))
    {
        m_end += static_cast<off_t>(written);
        return true;
    }
    if (written > 0 && ::ftruncate(m_fd, m_end) != 0)
    {
        why += std::string(", and the part written could not be cut off: ") + std::strerror(errno);
    }
    Close();
    return false;
}

void PieceFile::Close()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}

void NoteOutputFailure()
{
    OutputFailed() = true;
}

int ExitCodeAfterOutputs(int programExitCode)
{
    return OutputFailed() && programExitCode == 0 ? kOutputFailedExitCode : programExitCode;
}
} // namespace portable
