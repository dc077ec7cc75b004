// The Wayland frames' buffer pool (gtk_wayland_buffers.h) against a real compositor (weston's
// headless backend, started by wayland_buffers_test.sh): a free buffer is handed out again, at
// most kMostBuffers are made while the compositor holds them, a buffer of another size replaces
// the free ones, and a buffer that cannot be made is refused with one sentence on standard error,
// said once however often it is asked for.
#include "gtk_wayland_buffers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using portable::gtk::ShmBuffer;
using portable::gtk::ShmBufferPool;

namespace
{
struct Connection
{
    wl_display* display = wl_display_connect(nullptr);
    wl_event_queue* queue = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;

    Connection()
    {
        if (display == nullptr)
        {
            return;
        }
        queue = wl_display_create_queue(display);
        registry = wl_display_get_registry(display);
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(registry), queue);
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
            {
                auto* self = static_cast<Connection*>(data);
                if (std::strcmp(interface, wl_shm_interface.name) == 0 && self->shm == nullptr)
                {
                    self->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
                }
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip_queue(display, queue);
    }
    ~Connection()
    {
        if (shm != nullptr)
            wl_shm_destroy(shm);
        if (registry != nullptr)
            wl_registry_destroy(registry);
        if (queue != nullptr)
            wl_event_queue_destroy(queue);
        if (display != nullptr)
            wl_display_disconnect(display);
    }
};

// Standard error, caught into a file while `run` runs.
template <typename Run> std::string StandardErrorOf(Run run)
{
    std::fflush(stderr);
    FILE* caught = std::tmpfile();
    const int saved = dup(2);
    dup2(fileno(caught), 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    std::rewind(caught);
    for (int c = std::fgetc(caught); c != EOF; c = std::fgetc(caught))
        text += static_cast<char>(c);
    std::fclose(caught);
    return text;
}
} // namespace

TEST(ShmBufferPool, HandsOutAFreeBufferAgainAndMakesNoMoreThanItsMost)
{
    Connection wayland;
    ASSERT_NE(wayland.shm, nullptr) << "no compositor with shared memory (WAYLAND_DISPLAY)";
    ShmBufferPool pool(wayland.display, wayland.queue, wayland.shm);
    ShmBuffer* first = pool.Free(64, 48);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool.Free(64, 48), first) << "a buffer the compositor does not hold is used again";
    // Held by the compositor (as after a commit), each buffer makes the pool make another, up to
    // its most; then none comes free within the wait.
    std::vector<ShmBuffer*> held;
    for (int i = 0; i < ShmBufferPool::kMostBuffers; ++i)
    {
        ShmBuffer* buffer = pool.Free(64, 48);
        ASSERT_NE(buffer, nullptr) << "buffer " << i + 1 << " of " << ShmBufferPool::kMostBuffers;
        for (ShmBuffer* other : held)
            EXPECT_NE(buffer, other);
        buffer->busy = true;
        held.push_back(buffer);
    }
    EXPECT_EQ(pool.Free(64, 48), nullptr);
    // Let go, one serves again; a buffer of another size replaces the free ones.
    held[1]->busy = false;
    EXPECT_EQ(pool.Free(64, 48), held[1]);
    held[0]->busy = false;
    held[1]->busy = false;
    ShmBuffer* larger = pool.Free(128, 96);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger->width, 128);
    EXPECT_EQ(larger->height, 96);
}

TEST(ShmBufferPool, ABufferThatCannotBeMadeIsSaidOnceInOneSentence)
{
    Connection wayland;
    ASSERT_NE(wayland.shm, nullptr) << "no compositor with shared memory (WAYLAND_DISPLAY)";
    ShmBufferPool pool(wayland.display, wayland.queue, wayland.shm);
    // More bytes than a pool of the protocol can hold.
    const std::string said = StandardErrorOf(
        [&]
        {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(pool.Free(40000, 40000), nullptr);
        });
    EXPECT_EQ(said, "The window cannot show new frames: a 40000x40000 buffer of shared memory for the Wayland "
                    "compositor could not be made (the size: File too large).\n");
    // The pool still makes buffers of a size that fits.
    EXPECT_NE(pool.Free(64, 48), nullptr);
}
