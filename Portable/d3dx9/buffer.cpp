// The D3DX buffer: owned bytes behind a reference count.
#include "d3dx9/buffer.h"

#include <new>
#include <utility>

namespace portable
{
namespace
{
class ByteBuffer final : public ID3DXBuffer
{
public:
    explicit ByteBuffer(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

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
    LPVOID GetBufferPointer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

private:
    ~ByteBuffer() override = default;
    ULONG m_references = 1;
    std::vector<unsigned char> m_bytes;
};
} // namespace

ID3DXBuffer* CreateBuffer(std::vector<unsigned char> bytes)
{
    return new (std::nothrow) ByteBuffer(std::move(bytes));
}
} // namespace portable
