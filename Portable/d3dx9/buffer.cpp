// The D3DX buffer: owned bytes behind a reference count.
#include "d3dx9/buffer.h"

#include "d3d9/com_object.h"

#include <new>
#include <utility>

namespace portable
{
namespace
{
// Takes its bytes by move and never resizes them afterwards, so the pointer it hands out stays
// valid until the object is deleted.
class ByteBuffer final : public ComObject<ID3DXBuffer>
{
public:
    explicit ByteBuffer(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

    // An empty buffer answers null, with size 0.
    LPVOID GetBufferPointer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

private:
    ~ByteBuffer() override = default;

    std::vector<unsigned char> m_bytes;
};
} // namespace

ID3DXBuffer* CreateBuffer(std::vector<unsigned char> bytes)
{
    // If the object cannot be allocated the caller gets null instead of an exception.
    return new (std::nothrow) ByteBuffer(std::move(bytes));
}
} // namespace portable
