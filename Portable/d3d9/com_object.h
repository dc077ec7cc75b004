// The IUnknown half shared by every object of the graphics stand-in (the Direct3D object, the
// device, and the D3DX line, font, mesh and buffer): reference counting and the answer that no
// further interface is offered.
#pragma once

#include "portable/win32_types.h"

namespace portable
{
// Implements the three IUnknown methods of `Interface` for a class deriving from it:
// - a new object holds one reference, its creator's;
// - AddRef and Release return the count after the change, and Release deletes the object when the
//   count reaches zero (through the virtual destructor, so the derived object's own destructor
//   runs and gives back whatever it holds);
// - QueryInterface answers E_POINTER for a null out-pointer, and otherwise clears it and answers
//   E_NOINTERFACE: these objects are reached only through the interface they were created as.
// The destructor is protected, so that nothing but Release deletes such an object.
template <typename Interface> class ComObject : public Interface
{
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID, void** ppvObj) override
    {
        if (ppvObj == nullptr)
        {
            return E_POINTER;
        }
        *ppvObj = nullptr;
        return E_NOINTERFACE;
    }

    ULONG AddRef() override { return ++m_references; }

    ULONG Release() override
    {
        const ULONG remaining = --m_references;
        if (remaining == 0)
        {
            delete this;
        }
        return remaining;
    }

protected:
    ComObject() = default;
    ~ComObject() override = default;

private:
    ULONG m_references = 1;
};
} // namespace portable
