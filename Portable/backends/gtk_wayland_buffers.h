// GTK 3 desktop backend on Wayland: the frames' buffers of shared memory, shared by
// gtk_wayland_buffers.cpp and gtk_wayland_surface.cpp only.
#pragma once

#include <cairo.h>
#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace portable::gtk
{
// One XRGB8888 buffer of shared memory, and what it lacks of the newest frame.
struct ShmBuffer
{
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    size_t bytes = 0;
    int width = 0, height = 0;         // in buffer pixels
    bool busy = false;                 // the compositor holds it
    cairo_region_t* lacking = nullptr; // where it differs from the newest frame

    ShmBuffer() = default;
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;
    ~ShmBuffer();
};

// The buffers that a surface's frames are drawn into. The compositor owns a committed buffer
// until it releases it, so each frame goes into whichever buffer is free: two take turns, and a
// third is made while the compositor holds both (it has not yet let the one before go).
class ShmBufferPool
{
public:
    static constexpr int kMostBuffers = 3;

    // Buffers from `shm`, their releases read from `queue` of `display`. None are made yet.
    ShmBufferPool(wl_display* display, wl_event_queue* queue, wl_shm* shm);
    ~ShmBufferPool();
    ShmBufferPool(const ShmBufferPool&) = delete;
    ShmBufferPool& operator=(const ShmBufferPool&) = delete;

    // A buffer of that size that the compositor does not hold, made if fewer than kMostBuffers
    // exist; it waits a little for a release when every one is busy. Null if none comes free in
    // time or none can be made (said on stderr, once: the window then shows no new frames).
    ShmBuffer* Free(int width, int height);
    // Every buffer now lacks `region` of the newest frame.
    void Lack(const cairo_region_t* region);
    // Drops every buffer (the compositor may still read them: only their memory is ours).
    void Clear() { m_buffers.clear(); }

private:
    std::unique_ptr<ShmBuffer> Make(int width, int height);
    // The releases that have arrived; with a wait, until one arrives or the time is up.
    void TakeEvents(int waitMilliseconds);

    wl_display* m_display;
    wl_event_queue* m_queue;
    wl_shm* m_shm;
    std::vector<std::unique_ptr<ShmBuffer>> m_buffers;
    bool m_failureSaid = false;
};
} // namespace portable::gtk
