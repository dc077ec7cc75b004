// The command line's answer on standard output (answer_output.h).
#include "answer_output.h"

#include "portable/write_all.h"

#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace portable
{
namespace
{
#ifdef __EMSCRIPTEN__
// The runtime's own standard output goes through console.log, which never reports a failed
// write; in node the text goes to descriptor 1 through node's file system instead, which does.
// 1 when written whole, 0 when not, -1 where there is no node (the page).
EM_JS(int, quorvane_write_node_stdout, (const char* text, int size), {
    if (typeof process == "undefined" || typeof require != "function")
    {
        return -1;
    }
    var fs = require("fs");
    var bytes = HEAPU8.subarray(text, text + size);
    var start = -1;
    var done = 0;
    try
    {
        var status = fs.fstatSync(1);
        start = status.isFile() ? status.size : -1; // written at its end, as a shell's > and >> do
        while (done < size)
        {
            done += fs.writeSync(1, bytes, done, size - done);
        }
        return 1;
    }
    catch (e)
    {
        // The line cut short is cut back off, as CutBackToWholeLines does for the native program.
        if (start >= 0 && done > 0)
        {
            try
            {
                fs.ftruncateSync(1, start + bytes.subarray(0, done).lastIndexOf(10) + 1);
            }
            catch (ignored)
            {
            }
        }
        return 0;
    }
});
#endif

// A regular file that took only part of the text is cut back to the end of its last whole line.
void CutBackToWholeLines(int fd, off_t start, const std::string& text, size_t written)
{
    struct stat status
    {
    };
    if (start < 0 || written == 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        return;
    }
    const std::string::size_type lastBreak = text.rfind('\n', written - 1);
    const off_t whole = lastBreak == std::string::npos ? 0 : static_cast<off_t>(lastBreak + 1);
    (void)::ftruncate(fd, start + whole);
}
} // namespace

bool WriteAnswerToStandardOutput(const std::string& text)
{
#ifdef __EMSCRIPTEN__
    const int inNode = quorvane_write_node_stdout(text.data(), static_cast<int>(text.size()));
    if (inNode >= 0)
    {
        return inNode == 1;
    }
#endif
    const off_t start = ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
    size_t written = 0;
    if (WriteAll(STDOUT_FILENO, text, nullptr, &written))
    {
        return true;
    }
    CutBackToWholeLines(STDOUT_FILENO, start, text, written);
    return false;
}
} // namespace portable
