// Keeping the last presented frame for the end of the run (QUORVANE_LAST_FRAME): a presenter put
// in front of the backend's, which hands every frame on unchanged and keeps the last one (by
// holding its storage, as the headless presenter does: no copy of a shared frame).
#pragma once

#include <string>

namespace portable
{
// Puts the keeper in front of the presenter installed now (the backend's; call it after the
// backend has started) and has EndRun (recording.h) write the last frame to path as a PNG file.
// The PNG replaces path only once it is written whole (output_files.h); a failure is said on
// standard error and noted for the exit code. A run that presented no frame writes nothing and
// says so. Nothing is made at path before; whether it can be written is asked with the run's
// other files before any is made (startup.h).
void KeepLastFrame(const std::string& path);
} // namespace portable
