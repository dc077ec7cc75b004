// Placeholder until the controllable hooks land: behaves as the inert version.
#include "portable/fault_injection.h"

namespace portable
{
namespace faults
{
bool ShouldFail(const char*, HRESULT*) { return false; }
} // namespace faults
} // namespace portable
