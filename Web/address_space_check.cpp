// The WebAssembly build's start-up check of the address space. Win32's IS_INTRESOURCE, which
// the platform uses as Windows does (a menu, a dialog template or a window class named by a
// number rather than a string), takes every pointer below 64 KiB for a resource number. On
// Windows nothing lives there; in WebAssembly, memory starts at address 0 and emscripten puts the
// program's static data at 1024 unless told otherwise, so a string such as the dialog class
// "#32770" would be read as a number. Web/CMakeLists.txt links with -sGLOBAL_BASE=65536; this
// check, run before main, stops the program with a plain message if static data, the stack or
// the heap begins below 64 KiB anyway (a build without that setting), instead of letting it run
// wrong.
#include <emscripten/stack.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Where wasm-ld put static data, its end and the heap.
extern "C" char __global_base;
extern "C" char __data_end;
extern "C" char __heap_base;

namespace
{
constexpr std::uintptr_t kFirstAddressOfData = 0x10000; // IS_INTRESOURCE: below it, a number

void Refuse(const char* what, std::uintptr_t address)
{
    std::fprintf(stderr,
                 "quorvane: this build places %s at address %lu, below 64 KiB, where the program's "
                 "resource names would be taken for resource numbers; it must be linked with "
                 "-sGLOBAL_BASE=65536 (Web/CMakeLists.txt)\n",
                 what, static_cast<unsigned long>(address));
    std::fflush(stderr);
    _exit(70);
}

__attribute__((constructor(101))) void CheckAddressSpace()
{
    const struct
    {
        const char* what;
        std::uintptr_t address;
    } regions[] = {
        {"its static data", reinterpret_cast<std::uintptr_t>(&__global_base)},
        {"the end of its static data", reinterpret_cast<std::uintptr_t>(&__data_end)},
        {"its stack", static_cast<std::uintptr_t>(emscripten_stack_get_end())},
        {"its heap", reinterpret_cast<std::uintptr_t>(&__heap_base)},
    };
    for (const auto& region : regions)
    {
        if (region.address < kFirstAddressOfData)
        {
            Refuse(region.what, region.address);
        }
    }
}
} // namespace
