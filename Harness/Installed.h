// The platform's replaceable parts put in place for a scope: each object below installs the part
// it is given (not owned) when made and puts the platform's own default back when it goes, so a
// test or benchmark cannot leave its presenter, clock or backend behind for the next one, and
// needs no SetX(nullptr) of its own.
//   harness::InstalledPresenter presenter(&m_presenter);  frames go to m_presenter (default: none)
//   harness::InstalledClock clock(&m_clock);              timeGetTime and Sleep (default: the system's)
//   harness::InstalledBackend backend(&m_backend);        window system below Win32 (default: null)
#pragma once

#include "portable/backend.h"
#include "portable/presenter.h"
#include "portable/win32_time.h"

namespace harness
{
template <typename Part, void (*Install)(Part*)> class Installed
{
public:
    explicit Installed(Part* part) { Install(part); }
    ~Installed() { Install(nullptr); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

using InstalledPresenter = Installed<portable::IPresenter, portable::SetPresenter>;
using InstalledClock = Installed<portable::IClock, portable::SetClock>;
using InstalledBackend = Installed<portable::IBackend, portable::SetBackend>;
} // namespace harness
