// Test-only fault injection for the stand-in platform. Programs a user runs link the inert
// version (portable_faults_off), in which every query answers "no fault"; tests link
// portable_faults, whose controls are declared in portable/fault_injection_control.h.
#pragma once

#include "portable/win32_types.h"

namespace portable
{
namespace faults
{
// Asked by a platform call named `call` (such as "IDirect3DDevice9::SetRenderState") before it
// does its work. Returns true and sets *hr when a test has asked this call to fail.
bool ShouldFail(const char* call, HRESULT* hr);
} // namespace faults
} // namespace portable
