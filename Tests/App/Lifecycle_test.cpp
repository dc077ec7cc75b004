// The application's window class record and the order of its teardown, seen through the fault
// journal: registration notes the record's fields, unregistration its class name, and this
// program's own operator delete notes the objects a test watches as they are freed, so the
// journal shows frees and the unregistration in the order they happen.
#include "ProgramStart.h"
#include "cApplication.h"
#include "cEngine.h"
#include "cInput.h"

#include "Installed.h"
#include "RecordingBackend.h"
#include "TestClock.h"

#include "portable/fault_injection_control.h"
#include "portable/win32_api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace
{
namespace faults = portable::faults;

// The objects whose freeing is noted, as "delete <name>". Fixed storage, so that noting never
// allocates from within operator delete.
struct Watched
{
    const void* object;
    const char* name;
};
Watched g_watched[8];
int g_watchedCount = 0;
bool g_noting = false;

void NoteFree(const void* object)
{
    if (object == nullptr || g_noting)
    {
        return;
    }
    for (int i = 0; i < g_watchedCount; ++i)
    {
        if (g_watched[i].object == object)
        {
            g_noting = true; // the journal allocates; its own frees are not noted
            faults::NoteCall("delete", g_watched[i].name);
            g_noting = false;
        }
    }
}

void Watch(const void* object, const char* name)
{
    ASSERT_LT(g_watchedCount, 8);
    g_watched[g_watchedCount++] = Watched{object, name};
}

void* Allocate(std::size_t size)
{
    void* memory = std::malloc(size != 0 ? size : 1);
    if (memory == nullptr)
    {
        throw std::bad_alloc();
    }
    return memory;
}

void Free(void* memory) noexcept
{
    NoteFree(memory);
    std::free(memory);
}
} // namespace

// Every form of the ordinary operators, so that each allocation and its release meet in
// malloc and free (the sanitizers check that the two match).
void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* memory) noexcept
{
    Free(memory);
}
void operator delete[](void* memory) noexcept
{
    Free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    Free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    Free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    Free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    Free(memory);
}

namespace
{
const char* const kTitle = program_start::kWindowTitle;

class Lifecycle : public ::testing::Test
{
protected:
    void SetUp() override { faults::Reset(); }
    void TearDown() override { faults::Reset(); }

    // "call args" of the journaled calls named in `only`, in order.
    static std::vector<std::string> Journaled(const std::vector<std::string>& only)
    {
        std::vector<std::string> calls;
        for (const faults::JournalEntry& entry : faults::Journal())
        {
            for (const std::string& name : only)
            {
                if (entry.call == name)
                {
                    calls.push_back(entry.call + " " + entry.args);
                }
            }
        }
        return calls;
    }

    static std::string Pointer(const void* handle)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%p", handle);
        return text;
    }

    test_support::RecordingBackend m_backend;
    harness::TestClock m_clock{1000, 1};
    harness::InstalledBackend m_backendInstalled{&m_backend};
    harness::InstalledClock m_clockInstalled{&m_clock};
};

// Redrawn on any size change, the application's icon from its own module (which has none, so the
// system's default shows), the standard arrow, the brush of colour index 4 plus one, menu 101.
TEST_F(Lifecycle, TheWindowClassRecordHasItsFixedStyleIconsCursorBrushAndMenu)
{
    faults::StartJournal();
    cApplication* app = cApplication::GetInstance();
    ASSERT_TRUE(app->Initialize(kTitle, GetModuleHandleA(nullptr)));
    faults::StopJournal();

    const HICON icon = LoadIconA(GetModuleHandleA(nullptr), IDI_APPLICATION);
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    const std::string expected =
        "RegisterClassExA style=0x3 clsExtra=0 wndExtra=0 icon=" + Pointer(icon) + " cursor=" + Pointer(arrow) +
        " brush=" + Pointer(reinterpret_cast<const void*>(uintptr_t{5})) + " iconSm=" + Pointer(icon) + " menu=101";
    EXPECT_EQ(Journaled({"RegisterClassExA"}), (std::vector<std::string>{expected}));
    delete app;
}

// The application's destructor ends the engine first (its camera, then its renderer, then its
// font manager), then the key table, then the chain, and unregisters the window class last.
TEST_F(Lifecycle, TeardownEndsEngineKeyTableAndChainThenUnregistersTheClass)
{
    cApplication* app = cApplication::GetInstance();
    ASSERT_TRUE(app->Initialize(kTitle, GetModuleHandleA(nullptr)));
    cEngine* engine = cEngine::GetInstance();
    ASSERT_NE(engine->m_camera, nullptr);
    ASSERT_NE(engine->m_renderer, nullptr);
    ASSERT_NE(engine->m_fontManager, nullptr);
    ASSERT_NE(app->m_chain, nullptr);
    Watch(engine->m_camera, "camera");
    Watch(engine->m_renderer, "renderer");
    Watch(engine->m_fontManager, "font manager");
    Watch(engine, "engine");
    Watch(cInput::GetInstance(), "key table");
    Watch(app->m_chain, "chain");

    faults::StartJournal();
    delete app;
    faults::StopJournal();
    g_watchedCount = 0;

    EXPECT_EQ(Journaled({"delete", "UnregisterClassA"}),
              (std::vector<std::string>{"delete camera", "delete renderer", "delete font manager", "delete engine",
                                        "delete key table", "delete chain", "UnregisterClassA Test"}));
}
} // namespace
