// The inert fault-injection hooks linked into every program a user runs: nothing ever fails on
// purpose, nothing is journaled and the capabilities are the device's own.
#include "portable/fault_injection.h"

namespace portable
{
namespace faults
{
bool ShouldFail(const char*, HRESULT*)
{
    return false;
}
void NoteCall(const char*, const char*) {}
bool Journaling()
{
    return false;
}
bool OverrideDeviceCaps(D3DCAPS9*)
{
    return false;
}
} // namespace faults
} // namespace portable
