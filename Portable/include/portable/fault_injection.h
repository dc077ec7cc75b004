// Test-only fault injection for the stand-in platform. Programs a user runs link the inert
// version (portable_faults_off), in which every query answers "no fault" and nothing is
// recorded; tests link portable_faults, whose controls are declared in
// portable/fault_injection_control.h (the call names the platform uses are listed there).
#pragma once

#include "portable/d3d9_api.h"

namespace portable
{
namespace faults
{
// Asked by a platform call named `call` (such as "IDirect3DDevice9::SetRenderState") before it
// does its work. Returns true and sets *hr when a test has asked this call to fail.
bool ShouldFail(const char* call, HRESULT* hr);

// Notes in the call journal that `call` was made, with a short text of its arguments
// (may be empty). The journal records nothing unless a test has started it.
void NoteCall(const char* call, const char* args);
// True while the journal records; lets a caller skip formatting arguments nobody reads.
bool Journaling();

// Lets a test replace the capability record that IDirect3D9::GetDeviceCaps reports. Returns
// true and overwrites *caps when an override is installed.
bool OverrideDeviceCaps(D3DCAPS9* caps);
} // namespace faults
} // namespace portable
