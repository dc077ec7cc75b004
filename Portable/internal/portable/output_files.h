// The files the platform writes for the user (the recording, the last frame, the captures, the
// console and debugger transcripts): how they are named at start-up, written, and what happens
// when a disk fills up. The rules:
// - Every file is named (planned) before any is made, so that a setting that cannot be used is
//   refused before a file named by another setting is touched. An output that exists must be a
//   regular file (a FIFO, a device or a folder is never opened), and two settings never name
//   one file.
// - A file written at once (a PNG) goes to a temporary file beside it and replaces it only when
//   it is whole: a failed write leaves what was there before. Where it goes is decided when it is
//   named: its folder is held open from then on and the links at its name are followed then and
//   never again, so a link or folder swapped in during the run never sends it elsewhere. No
//   temporary file outlives the write, not even when an interrupt or a kill arrives during it.
// - A file written as the run goes must still be at its name when the run ends: one removed or
//   replaced during the run has lost what was written to it, and that is a failure.
// - A file written as the run goes (the recording, the debugger output) is written a whole piece
//   (a line) at a time, and a piece cut short is cut back off, so the file always ends with the
//   last whole piece.
// - Each failure is said on standard error; the run then ends with kOutputFailedExitCode
//   (exit_codes.h) unless the program itself ended otherwise than normally.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace portable
{
// ---- named at start-up -----------------------------------------------------------------------

struct PlannedFile
{
    std::string who;    // what names it, for messages: "QUORVANE_RECORD", "the capture of script line 3"
    std::string what;   // what it is, completing "Cannot write ...": "the recording", "the last frame to"
    std::string path;   // as given
    bool output = true; // false for a file the run reads (the script)
};

// Notes a file the run will use. False with one sentence in error when it is an output that
// exists and is not a regular file, whose name is longer than a file's name may be, or whose
// links loop; or when it and a file noted before name the same file (the same path once links
// and ".." are resolved, or the same device and inode) and either is an output. Nothing is made;
// the folder of an output is held open for ReplaceFile.
bool PlanFile(const PlannedFile& file, std::string& error);

// Holds the folders of the outputs noted so far that did not exist when they were named (the
// output folder the run makes), now that they do.
void HoldPlannedFolders();

// ---- written at once ---------------------------------------------------------------------------

// Writes size bytes as the file path through a temporary file beside it (the folder of the file
// a link names, as decided when path was named by PlanFile, or now for a path never named),
// renamed over it once written and closed. The file keeps its permissions when it
// exists. False, with the reason in why, when the target is not a regular file, does not take
// writes (a read-only file is not replaced) or the write fails; what was at path is then left
// as it was.
bool ReplaceFile(const std::string& path, const void* data, size_t size, std::string& why);

// Whether a file could be made in the folder of path to take its place: a temporary file is made
// there and removed. False with the reason in why (the folder is missing, or read-only, or the
// file at path exists and does not take writes). A missing folder that is folderToBeMade (one
// the run makes before it writes there) counts as one that can be written.
bool CanMakeFileBeside(const std::string& path, std::string& why, const std::string& folderToBeMade = "");

// Whether path could be written in place: an existing file must take writes, a new one must be
// possible in its folder. False with the reason in why; nothing is changed.
bool CanWriteInPlace(const std::string& path, std::string& why, const std::string& folderToBeMade = "");

// ---- written as the run goes -------------------------------------------------------------------

// A file written a whole piece at a time. Not copyable; the descriptor is closed once.
class PieceFile
{
public:
    PieceFile() = default;
    ~PieceFile() { Close(); }
    PieceFile(const PieceFile&) = delete;
    PieceFile& operator=(const PieceFile&) = delete;

    // Makes path, or empties it. False with the reason in why when it cannot be opened for
    // writing or is not a regular file (a FIFO is never waited on).
    bool Open(const std::string& path, std::string& why);
    bool IsOpen() const { return m_fd >= 0; }
    // A second descriptor on the open file (sharing its offset and flags), the caller's to close;
    // -1 when closed or none is left.
    int Duplicate() const;
    // Whether the file opened is still the one at its path; false with the reason in why when it
    // was removed or another file took its name, so that what was written to it is lost.
    bool StillAtItsName(std::string& why) const;
    // Closes the file, and removes it if Open made it (a start refused after it).
    void RemoveIfMade();
    // The bytes on file: the whole pieces appended since Open.
    size_t Size() const { return static_cast<size_t>(m_end); }
    // Appends piece with one write. False, with the reason in why, when it did not reach the file
    // whole: whatever part of it did is cut back off, and the file is closed.
    bool Append(const std::string& piece, std::string& why);
    void Close();

private:
    int m_fd = -1;
    off_t m_end = 0; // where the last whole piece ends
    std::string m_path;
    bool m_made = false; // Open made the file: it did not exist
};

// ---- how the run ends --------------------------------------------------------------------------

// An output could not be written whole (said on standard error by whoever found it).
void NoteOutputFailure();
// The exit code for the program's own: kOutputFailedExitCode in place of 0 after a failure.
int ExitCodeAfterOutputs(int programExitCode);
} // namespace portable
