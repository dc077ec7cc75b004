// The inert fault-injection hooks linked into every program a user runs: nothing ever fails on purpose.
#include "portable/fault_injection.h"

namespace portable
{
namespace faults
{
bool ShouldFail(const char*, HRESULT*) { return false; }
} // namespace faults
} // namespace portable
