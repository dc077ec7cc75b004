// GTK 3 desktop backend on Wayland: the frames' buffers of shared memory.
// Implements ShmBuffer and ShmBufferPool of gtk_wayland_buffers.h. Each buffer is a memfd of its
// own, mapped for our writing and handed to the compositor through a pool of the same size.
#include <gdk/gdk.h>

#ifdef GDK_WINDOWING_WAYLAND
#include "gtk_wayland_buffers.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace portable::gtk
{
namespace
{
// How long a frame may wait for the compositor to give a buffer back: well inside one frame.
constexpr int kBufferWaitMilliseconds = 8;

// Runs only while TakeEvents dispatches the pool's queue, so busy never turns false between two
// looks at it in Free. Show sets it true after the commit.
void OnRelease(void* data, wl_buffer*)
{
    static_cast<ShmBuffer*>(data)->busy = false;
}

const wl_buffer_listener kBufferListener = {OnRelease};
} // namespace

// Each member is tested because Make also drops half-made buffers, for example one mapped but
// without a wl_buffer.
ShmBuffer::~ShmBuffer()
{
    if (buffer != nullptr)
    {
        wl_buffer_destroy(buffer);
    }
    if (pixels != nullptr)
    {
        munmap(pixels, bytes);
    }
    if (lacking != nullptr)
    {
        cairo_region_destroy(lacking);
    }
}

ShmBufferPool::ShmBufferPool(wl_display* display, wl_event_queue* queue, wl_shm* shm)
    : m_display(display), m_queue(queue), m_shm(shm)
{
}

ShmBufferPool::~ShmBufferPool() = default;

std::unique_ptr<ShmBuffer> ShmBufferPool::Make(int width, int height)
{
    auto made = std::make_unique<ShmBuffer>();
    made->width = width;
    made->height = height;
    // 800 by 600 gives 1,920,000 bytes. A negative side turns into a huge size_t here, so the
    // result counts only once the checks below have passed; 32768 by 16384 is refused, being one
    // byte over INT32_MAX.
    made->bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint32_t);
    const char* failed = nullptr;
    int error = 0;
    // A pool's size is a 32-bit count of bytes in the protocol.
    const bool fits = width > 0 && height > 0 &&
                      made->bytes / sizeof(uint32_t) / static_cast<size_t>(width) == static_cast<size_t>(height) &&
                      made->bytes <= static_cast<size_t>(INT32_MAX);
    const int fd = fits ? memfd_create("quorvane-frame", MFD_CLOEXEC) : -1;
    if (!fits)
    {
        failed = "the size";
        error = EFBIG;
    }
    else if (fd < 0)
    {
        failed = "memfd_create";
        // Saved at once, since the close below may overwrite errno.
        error = errno;
    }
    else if (ftruncate(fd, static_cast<off_t>(made->bytes)) != 0)
    {
        failed = "ftruncate";
        error = errno;
    }
    else
    {
        void* mapped = mmap(nullptr, made->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED)
        {
            failed = "mmap";
            error = errno;
        }
        else
        {
            made->pixels = static_cast<uint32_t*>(mapped);
            wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, static_cast<int32_t>(made->bytes));
            made->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
            // The buffer keeps the pool's memory alive on the compositor's side, so the pool
            // object is not needed again.
            wl_shm_pool_destroy(pool);
            if (made->buffer == nullptr)
            {
                failed = "wl_shm_pool_create_buffer";
                error = ENOMEM;
            }
        }
    }
    if (fd >= 0)
    {
        // The mapping outlives the descriptor, and libwayland sends a duplicate of its own.
        close(fd);
    }
    if (failed != nullptr)
    {
        if (!m_failureSaid)
        {
            m_failureSaid = true;
            std::fprintf(stderr,
                         "The window cannot show new frames: a %dx%d buffer of shared memory for the Wayland "
                         "compositor could not be made (%s: %s).\n",
                         width, height, failed, std::strerror(error));
        }
        return nullptr;
    }
    // The listener keeps this raw address. It stays good when the unique_ptr moves into m_buffers
    // or the vector grows, because the ShmBuffer itself does not move.
    wl_buffer_add_listener(made->buffer, &kBufferListener, made.get());
    const cairo_rectangle_int_t whole{0, 0, width, height};
    // A new buffer lacks the whole frame, so its first Fill scales everything.
    made->lacking = cairo_region_create_rectangle(&whole);
    return made;
}

void ShmBufferPool::TakeEvents(int waitMilliseconds)
{
    wl_display_dispatch_queue_pending(m_display, m_queue);
    if (waitMilliseconds <= 0)
    {
        return;
    }
    // Reading may be prepared only while the queue is empty; a nonzero result means events are
    // still waiting in it.
    while (wl_display_prepare_read_queue(m_display, m_queue) != 0)
    {
        wl_display_dispatch_queue_pending(m_display, m_queue);
    }
    // The compositor must receive our requests before it can answer them, so they go out before
    // the wait.
    wl_display_flush(m_display);
    pollfd ready{wl_display_get_fd(m_display), POLLIN, 0};
    if (poll(&ready, 1, waitMilliseconds) > 0)
    {
        wl_display_read_events(m_display);
    }
    else
    {
        // A prepared read must end in a read or a cancel, or other threads reading this display
        // would block. Timeouts and poll errors both come here.
        wl_display_cancel_read(m_display);
    }
    wl_display_dispatch_queue_pending(m_display, m_queue);
}

// The first pass takes only releases already queued; the second waits. The buffer stays the pool's
// and is not marked busy here. Busy buffers of an old size still count towards kMostBuffers.
ShmBuffer* ShmBufferPool::Free(int width, int height)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        TakeEvents(attempt == 0 ? 0 : kBufferWaitMilliseconds);
        // Buffers of an old size go once the compositor has let them go.
        m_buffers.erase(std::remove_if(m_buffers.begin(), m_buffers.end(),
                                       [&](const std::unique_ptr<ShmBuffer>& buffer) {
                                           return !buffer->busy && (buffer->width != width || buffer->height != height);
                                       }),
                        m_buffers.end());
        for (auto& buffer : m_buffers)
        {
            // The size needs no test: the erase above left no idle buffer of another size.
            if (!buffer->busy)
            {
                return buffer.get();
            }
        }
        if (static_cast<int>(m_buffers.size()) < kMostBuffers)
        {
            auto made = Make(width, height);
            if (made == nullptr)
            {
                return nullptr;
            }
            m_buffers.push_back(std::move(made));
            return m_buffers.back().get();
        }
    }
    return nullptr;
}

void ShmBufferPool::Lack(const cairo_region_t* region)
{
    for (auto& buffer : m_buffers)
    {
        // Busy buffers are included: one held through three frames gathers the changes of all
        // three, to be scaled in when it is next filled.
        cairo_region_union(buffer->lacking, region);
    }
}
} // namespace portable::gtk
#endif
