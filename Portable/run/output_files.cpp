// The platform's output files (portable/output_files.h).
#include "portable/output_files.h"

#include "portable/exit_codes.h"
#include "portable/write_all.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <memory>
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
// A folder held open for the run, so that a file written in it later goes where it was checked,
// whatever is renamed or swapped in for the folder's name meanwhile.
class HeldFolder
{
public:
    HeldFolder() = default;
    explicit HeldFolder(const std::string& path) : m_path(path) { Reopen(); }
    ~HeldFolder() { Release(); }
    HeldFolder(HeldFolder&& other) noexcept : m_path(std::move(other.m_path)), m_fd(other.m_fd) { other.m_fd = -1; }
    HeldFolder& operator=(HeldFolder&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            m_path = std::move(other.m_path);
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // The descriptor, opened now when the folder did not exist when it was named (the output
    // folder, made by the run): -1 with errno set when it still cannot be opened.
    int Descriptor()
    {
        if (m_fd < 0)
        {
            Reopen();
        }
        return m_fd;
    }

private:
    // Only a handle for the calls relative to it: no right to read the folder is needed.
    void Reopen()
    {
#ifdef O_PATH
        m_fd = ::open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    }
    void Release()
    {
        if (m_fd >= 0)
        {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    std::string m_path;
    int m_fd = -1;
};

// Where a file replaced whole is written, decided once: the folder and the name in it, with the
// links at its name followed when it was decided and never again.
struct ReplaceTarget
{
    HeldFolder folder;
    std::string name;
    bool loop = false; // the links at its name never reached a file: nothing can be made
};

struct Planned
{
    PlannedFile file;
    std::string resolved;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::shared_ptr<ReplaceTarget> target; // outputs only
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

// Decides where a file replaced whole goes: the links at path are followed now, once.
std::shared_ptr<ReplaceTarget> DecideTarget(const std::string& path)
{
    auto target = std::make_shared<ReplaceTarget>();
    const std::string resolved = TargetOf(path);
    target->folder = HeldFolder(FolderOf(resolved));
    target->name = NameOf(resolved);
    struct stat status
    {
    };
    target->loop = ::lstat(resolved.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
    return target;
}

// The target decided when path was named at start-up, or one decided now for a path never named.
std::shared_ptr<ReplaceTarget> TargetFor(const std::string& path)
{
    for (const Planned& planned : PlannedFiles())
    {
        if (planned.target && planned.file.path == path)
        {
            return planned.target;
        }
    }
    return DecideTarget(path);
}

// ".NAME.XXXXXX" for a temporary file beside name, the X different for each attempt. A name too
// long to take the eight characters added is cut short, so that a file of any name can be replaced.
std::string TemporaryName(const std::string& name, unsigned attempt)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long counter = 0;
    unsigned long long seed = (static_cast<unsigned long long>(::getpid()) << 32) ^
                              static_cast<unsigned long long>(std::time(nullptr)) ^
                              (++counter * 0x9E3779B97F4A7C15ull) ^ attempt;
    std::string temporary = "." + name.substr(0, NAME_MAX - std::strlen("..XXXXXX")) + ".";
    for (int i = 0; i < 6; ++i)
    {
        temporary += kLetters[seed % (sizeof kLetters - 1)];
        seed /= sizeof kLetters - 1;
    }
    return temporary;
}

// Holds back the signals that end the program from the terminal or by kill (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) while a temporary file exists, so that one arriving then ends the program only
// once the file is renamed into place or removed.
class SignalsHeldBack
{
public:
    SignalsHeldBack()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        {
            sigaddset(&held, signal);
        }
        m_restore = ::sigprocmask(SIG_BLOCK, &held, &m_before) == 0;
    }
    ~SignalsHeldBack()
    {
        if (m_restore)
        {
            ::sigprocmask(SIG_SETMASK, &m_before, nullptr);
        }
    }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t m_before{};
    bool m_restore = false;
};
} // namespace

bool PlanFile(const PlannedFile& file, std::string& error)
{
    Planned planned;
    planned.file = file;
    planned.resolved = Resolved(file.path);
    const auto refuse = [&](const std::string& why)
    {
        error = "Cannot write " + file.what + " " + file.path + ": " + why + ".";
        return false;
    };
    if (file.output)
    {
        planned.target = DecideTarget(file.path);
        // Found now rather than at the write, which may come at the end of a long run.
        if (planned.target->name.size() > NAME_MAX)
        {
            return refuse("its name is longer than the " + std::to_string(NAME_MAX) + " bytes a file's name may hold");
        }
        if (planned.target->loop)
        {
            return refuse("its links form a loop");
        }
    }
    struct stat status
    {
    };
    if (::stat(file.path.c_str(), &status) == 0)
    {
        if (file.output && !S_ISREG(status.st_mode))
        {
            return refuse("it is not a regular file");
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
    PlannedFiles().push_back(std::move(planned));
    return true;
}

void HoldPlannedFolders()
{
    for (Planned& planned : PlannedFiles())
    {
        if (planned.target)
        {
            (void)planned.target->folder.Descriptor();
        }
    }
}

bool ReplaceFile(const std::string& path, const void* data, size_t size, std::string& why)
{
    const std::shared_ptr<ReplaceTarget> target = TargetFor(path);
    const int folder = target->folder.Descriptor();
    if (folder < 0)
    {
        why = std::strerror(errno);
        return false;
    }
    const char* const name = target->name.c_str();
    if (target->loop)
    {
        why = std::strerror(ELOOP); // a loop of links names no file to make
        return false;
    }
    // The name as it is now, a link not followed: one put there after the target was decided is
    // replaced itself, and no file outside what was checked is ever written.
    struct stat status
    {
    };
    const bool exists = ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
    const bool existingFile = exists && !S_ISLNK(status.st_mode);
    if (existingFile && !S_ISREG(status.st_mode))
    {
        why = "it is not a regular file";
        return false;
    }
    // A file that does not take writes (made read-only) is not replaced either.
    if (existingFile && ::faccessat(folder, name, W_OK, 0) != 0)
    {
        why = std::strerror(errno);
        return false;
    }
    const SignalsHeldBack heldBack;
    std::string temporary;
    int fd = -1;
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = TemporaryName(target->name, attempt);
        fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST)
        {
            break;
        }
    }
    if (fd < 0)
    {
        why = std::strerror(errno);
        return false;
    }
    // The permissions the file had, or a new file's; failing to set them loses nothing.
    (void)::fchmod(fd, existingFile ? (status.st_mode & 07777) : NewFileMode());
    bool written = WriteAll(fd, data, size, &why);
    if (::close(fd) != 0 && written)
    {
        why = std::strerror(errno);
        written = false;
    }
    if (written && ::renameat(folder, temporary.c_str(), folder, name) != 0)
    {
        why = std::strerror(errno);
        written = false;
    }
    if (!written)
    {
        ::unlinkat(folder, temporary.c_str(), 0);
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
    const SignalsHeldBack heldBack;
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
    // Made new when it can be, so that a start refused later can remove what it made.
    constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    const bool made = fd >= 0;
    if (fd < 0 && errno == EEXIST)
    {
        fd = ::open(path.c_str(), kFlags | O_CREAT | O_TRUNC, 0666);
    }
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
    m_path = path;
    m_made = made;
    return true;
}

int PieceFile::Duplicate() const
{
    if (m_fd < 0)
    {
        return -1;
    }
#ifdef __EMSCRIPTEN__
    // Its C library duplicates a descriptor by opening the file's name again with the flags it
    // was opened with (making and emptying it): here the name is opened for appending instead,
    // once it is seen to be still the file held (never a FIFO, which node would wait on).
    std::string why;
    if (!StillAtItsName(why))
    {
        errno = ENOENT;
        return -1;
    }
    return ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
#else
    return ::fcntl(m_fd, F_DUPFD_CLOEXEC, 3);
#endif
}

bool PieceFile::StillAtItsName(std::string& why) const
{
    if (m_path.empty())
    {
        return true;
    }
    struct stat open
    {
    };
    struct stat named
    {
    };
    if (m_fd >= 0 && ::fstat(m_fd, &open) != 0)
    {
        why = std::strerror(errno);
        return false;
    }
    if (::stat(m_path.c_str(), &named) != 0)
    {
        why = errno == ENOENT ? "it was removed during the run" : std::strerror(errno);
        return false;
    }
    if (m_fd >= 0 && (open.st_dev != named.st_dev || open.st_ino != named.st_ino))
    {
        why = "another file took its name during the run";
        return false;
    }
    return true;
}

void PieceFile::RemoveIfMade()
{
    Close();
    if (m_made)
    {
        ::unlink(m_path.c_str());
        m_made = false;
    }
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
