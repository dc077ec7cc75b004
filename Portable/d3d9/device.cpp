// The software device: creation, reference counting, render states, transforms, scenes and
// presentation. Clearing and drawing are in device_clear.cpp and device_draw.cpp.
#include "d3d9/call_hooks.h"
#include "d3d9/software_device_impl.h"
#include "portable/presenter.h"

#include <algorithm>
#include <new>
#include <utility>

namespace portable
{
namespace
{
constexpr DWORD kRenderStateCount = 256;

// D3DTS_WORLD is 256, so this range takes in the plain world matrix as well as the 255 blending
// matrices after it.
bool IsWorldMatrix(DWORD state)
{
    return state >= 256 && state < 512;
}
bool IsTextureMatrix(DWORD state)
{
    return state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + 8;
}
} // namespace

// m_depthTiles is built from m_width and m_height, so the class must declare those two before it:
// members are initialised in declaration order, not in the order written here.
SoftwareDevice::SoftwareDevice(IDirect3D9* direct3d, HWND focusWindow, const D3DPRESENT_PARAMETERS& parameters)
    : m_direct3d(direct3d), m_focusWindow(focusWindow), m_parameters(parameters),
      m_width(static_cast<int>(parameters.BackBufferWidth)), m_height(static_cast<int>(parameters.BackBufferHeight)),
      m_depthTiles(m_width, m_height), m_world(IdentityMatrix()), m_view(IdentityMatrix()),
      m_projection(IdentityMatrix())
{
    m_backBuffer = std::make_shared<ColourBuffer>(m_width, m_height);
    if (parameters.EnableAutoDepthStencil)
    {
        // Every word starts at the far depth with stencil 0. Without an automatic depth-stencil
        // buffer the vector stays empty, and that emptiness is what RasterTarget, Clear and the
        // read functions test for.
        m_depthStencil.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), raster::PackDepth(1.0f, 0));
        m_hasStencil = parameters.AutoDepthStencilFormat == D3DFMT_D24S8;
    }
    SetDefaultStates();
    // The device keeps the Direct3D object alive until its destructor releases it. The reference
    // is taken last because an allocation above may throw, and a constructor that throws never
    // reaches the destructor that would give it back.
    m_direct3d->AddRef();
}

SoftwareDevice::~SoftwareDevice()
{
    m_direct3d->Release();
}

HRESULT SoftwareDevice::TestCooperativeLevel()
{
    HRESULT hr = D3D_OK;
    // Each interface method here asks EnterCall first. When it returns true, the result it left in
    // hr is the answer and the method changes nothing.
    if (EnterCall("IDirect3DDevice9::TestCooperativeLevel", &hr))
    {
        return hr;
    }
    // This must come before the state is read, as in Present, so that a loss noticed during this
    // call already shows in its answer.
    NoticeScriptedLoss();
    return CooperativeLevel();
}

HRESULT SoftwareDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    HRESULT hr = D3D_OK;
    if (EnterCall("IDirect3DDevice9::SetRenderState", &hr, "%u=%u", static_cast<unsigned>(State),
                  static_cast<unsigned>(Value)))
    {
        return hr;
    }
    const DWORD index = static_cast<DWORD>(State);
    // Valid indices are 1 to 255; the check keeps the array access below in bounds. The value
    // itself is stored as given, and RasterTarget interprets the depth states when it is called.
    if (index == 0 || index >= kRenderStateCount)
    {
        return D3DERR_INVALIDCALL;
    }
    m_renderStates[index] = Value;
    return D3D_OK;
}

HRESULT SoftwareDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    HRESULT hr = D3D_OK;
    if (EnterCall("IDirect3DDevice9::GetRenderState", &hr, "%u", static_cast<unsigned>(State)))
    {
        return hr;
    }
    const DWORD index = static_cast<DWORD>(State);
    if (pValue == nullptr || index == 0 || index >= kRenderStateCount)
    {
        return D3DERR_INVALIDCALL;
    }
    *pValue = m_renderStates[index];
    return D3D_OK;
}

HRESULT SoftwareDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    HRESULT hr = D3D_OK;
    if (EnterCall("IDirect3DDevice9::SetTransform", &hr, "%u", static_cast<unsigned>(State)))
    {
        return hr;
    }
    const DWORD state = static_cast<DWORD>(State);
    if (pMatrix == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    // This test must precede the IsWorldMatrix one: 256 also lies in that range, and the matrix
    // would otherwise land in m_otherTransforms and leave m_world unchanged.
    if (state == D3DTS_WORLD)
    {
        m_world = *pMatrix;
    }
    else if (state == D3DTS_VIEW)
    {
        m_view = *pMatrix;
    }
    else if (state == D3DTS_PROJECTION)
    {
        m_projection = *pMatrix;
    }
    else if (IsWorldMatrix(state) || IsTextureMatrix(state))
    {
        m_otherTransforms[state] = *pMatrix;
    }
    else
    {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT SoftwareDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    HRESULT hr = D3D_OK;
    if (EnterCall("IDirect3DDevice9::GetTransform", &hr, "%u", static_cast<unsigned>(State)))
    {
        return hr;
    }
    const DWORD state = static_cast<DWORD>(State);
    if (pMatrix == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    if (state == D3DTS_WORLD)
    {
        *pMatrix = m_world;
    }
    else if (state == D3DTS_VIEW)
    {
        *pMatrix = m_view;
    }
    else if (state == D3DTS_PROJECTION)
    {
        *pMatrix = m_projection;
    }
    else if (IsWorldMatrix(state) || IsTextureMatrix(state))
    {
        // A lookup with find leaves the map as it was, where operator[] would insert an entry. A
        // matrix that was never set reads as identity.
        auto found = m_otherTransforms.find(state);
        *pMatrix = found != m_otherTransforms.end() ? found->second : IdentityMatrix();
    }
    else
    {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT SoftwareDevice::BeginScene()
{
    HRESULT hr = D3D_OK;
    if (EnterCall("IDirect3DDevice9::BeginScene", &hr))
    {
        return hr;
    }
    // Scenes do not nest: a second BeginScene fails and leaves the first scene open, and EndScene
    // fails unless one is open.
    if (m_inScene)
    {
        return D3DERR_INVALIDCALL;
    }
    m_inScene = true;
    return D3D_OK;
}

HRESULT SoftwareDevice::EndScene()
{
    HRESULT hr = D3D_OK;
    if (EnterCall("IDirect3DDevice9::EndScene", &hr))
    {
        return hr;
    }
    if (!m_inScene)
    {
        return D3DERR_INVALIDCALL;
    }
    m_inScene = false;
    return D3D_OK;
}

HRESULT SoftwareDevice::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                const RGNDATA* pDirtyRegion)
{
    HRESULT hr = D3D_OK;
    if (EnterCall("IDirect3DDevice9::Present", &hr))
    {
        return hr;
    }
    // A lost device, or one not reset since, shows nothing.
    NoticeScriptedLoss();
    if (m_loss != Loss::kNone)
    {
        return D3DERR_DEVICELOST;
    }
    // Partial presentation exists only for the copy swap effect, as on the real runtime. The
    // dirty region is a hint and is ignored.
    (void)pDirtyRegion;
    if ((pSourceRect != nullptr || pDestRect != nullptr) && m_parameters.SwapEffect != D3DSWAPEFFECT_COPY)
    {
        return D3DERR_INVALIDCALL;
    }
    // The changes are taken from the record of the buffer being shown, so this must happen before
    // TurnBuffers swaps it away. It runs even when there is no presenter.
    const uint8_t* changed = m_frameChanges.Take(m_backBuffer->drawn);
    IPresenter* presenter = GetPresenter();
    if (presenter != nullptr)
    {
        HWND window = hDestWindowOverride;
        if (window == nullptr)
        {
            // The window is chosen in the order override, device window, focus window.
            window = m_parameters.hDeviceWindow != nullptr ? m_parameters.hDeviceWindow : m_focusWindow;
        }
        FrameView frame{m_backBuffer->data(), m_width, m_height, m_width};
        frame.changedTiles = changed;
        frame.changedTilesAcross = m_backBuffer->drawn.Across();
        frame.changedTileSize = 1 << DrawnTiles::kTileShift;
        // With the discard effect the presenter receives the shared pointer too and may hold the
        // buffer after the call; TurnBuffers detects that by the use count. The other effects pass
        // the view alone, and drawing goes on in the same buffer.
        if (m_parameters.SwapEffect == D3DSWAPEFFECT_DISCARD)
        {
            presenter->PresentShared(window, frame, m_backBuffer);
        }
        else
        {
            presenter->Present(window, frame);
        }
    }
    if (m_parameters.SwapEffect == D3DSWAPEFFECT_DISCARD)
    {
        TurnBuffers();
    }
    return D3D_OK;
}

void SoftwareDevice::TurnBuffers()
{
    // After the swap m_backBuffer is the buffer presented one turn earlier, or null on the first
    // turn. A use count of 1 means that the device alone holds it and can draw in it again. Its
    // tile record travels with it, so it still describes that buffer's own pixels.
    std::swap(m_backBuffer, m_frontBuffer);
    // Held elsewhere means a presenter still shows it, one that did not receive the frame just
    // presented (it was replaced or removed since): that frame must stay as it is.
    // Should no memory be left for a fresh buffer, drawing goes on in the presented one, and a
    // presenter that kept it sees it change: a wrong picture, but nothing read or written amiss.
    if (m_backBuffer == nullptr || m_backBuffer.use_count() > 1)
    {
        try
        {
            m_backBuffer = std::make_shared<ColourBuffer>(m_width, m_height);
        }
        catch (const std::bad_alloc&)
        {
            // Both pointers now name one buffer, so its count is at least 2 on the next turn and a
            // fresh allocation is tried again.
            m_backBuffer = m_frontBuffer;
        }
    }
}

Surface32 SoftwareDevice::BackBuffer()
{
    // The caller may write anywhere through the returned pointer, so the whole buffer counts as
    // written and the next whole clear fills all of it.
    m_backBuffer->drawn.MarkAll();
    return BackBufferForDrawing();
}

// Nothing is marked here, so whoever draws through this surface must report the box with
// NoteDrawn. Otherwise a later clear to the same colour skips those pixels and leaves the drawing
// in place.
Surface32 SoftwareDevice::BackBufferForDrawing()
{
    return Surface32{m_backBuffer->data(), m_width, m_height, m_width};
}

void SoftwareDevice::NoteDrawn(const PixelBox& box)
{
    m_backBuffer->drawn.Mark(box);
}

bool SoftwareDevice::HoldsOnlyClearColour(const PixelBox& box, uint32_t* colour) const
{
    // Reference mode always answers false, so callers cannot take a shortcut based on the record.
    return !m_referenceMode && m_backBuffer->drawn.HoldsOnlyClearValue(box, colour);
}

raster::Target SoftwareDevice::RasterTarget()
{
    raster::Target target;
    target.color = m_backBuffer->data();
    target.width = m_width;
    target.height = m_height;
    // The rasteriser gets the tile maps along with the pixels because it marks the tiles it writes
    // itself; no NoteDrawn call is needed for its output.
    target.drawnTiles = m_backBuffer->drawn.Map();
    target.tilesAcross = m_backBuffer->drawn.Across();
    // Depth writes depend on this test as well: with ZENABLE off, ZWRITEENABLE has no effect and
    // the target keeps its default depth fields.
    if (!m_depthStencil.empty() && m_renderStates[D3DRS_ZENABLE] != D3DZB_FALSE)
    {
        target.depth = m_depthStencil.data();
        target.depthTiles = m_depthTiles.Map();
        target.depthTest = true;
        target.depthWrite = m_renderStates[D3DRS_ZWRITEENABLE] != FALSE;
        target.depthFunc = m_renderStates[D3DRS_ZFUNC];
    }
    return target;
}

SoftwareDevice* AsSoftwareDevice(IDirect3DDevice9* device)
{
    // The cast gives null both for a null pointer and for a device of another class, so the
    // functions below need only one check for the two cases.
    return dynamic_cast<SoftwareDevice*>(device);
}

bool GetBackBuffer(IDirect3DDevice9* device, Surface32* out)
{
    SoftwareDevice* software = AsSoftwareDevice(device);
    if (software == nullptr || out == nullptr)
    {
        return false;
    }
    *out = software->BackBuffer();
    return true;
}

bool GetBackBufferForDrawing(IDirect3DDevice9* device, Surface32* out)
{
    SoftwareDevice* software = AsSoftwareDevice(device);
    if (software == nullptr || out == nullptr)
    {
        return false;
    }
    *out = software->BackBufferForDrawing();
    return true;
}

void NoteDrawn(IDirect3DDevice9* device, int left, int top, int right, int bottom)
{
    if (SoftwareDevice* software = AsSoftwareDevice(device))
    {
        software->NoteDrawn(PixelBox{left, top, right, bottom});
    }
}

bool HoldsOnlyClearColour(IDirect3DDevice9* device, int left, int top, int right, int bottom, D3DCOLOR* colour)
{
    const SoftwareDevice* software = AsSoftwareDevice(device);
    // The colour goes through a local, so the caller's variable is untouched when the answer is
    // false.
    uint32_t held = 0;
    if (software == nullptr || colour == nullptr ||
        !software->HoldsOnlyClearColour(PixelBox{left, top, right, bottom}, &held))
    {
        return false;
    }
    *colour = held;
    return true;
}

bool SetReferenceMode(IDirect3DDevice9* device, bool on)
{
    SoftwareDevice* software = AsSoftwareDevice(device);
    if (software == nullptr)
    {
        return false;
    }
    software->SetReferenceMode(on);
    return true;
}
} // namespace portable

namespace portable
{
bool ReadDepthStencil(IDirect3DDevice9* device, int x, int y, float* depth, uint32_t* stencil)
{
    SoftwareDevice* software = AsSoftwareDevice(device);
    return software != nullptr && software->ReadDepthStencil(x, y, depth, stencil);
}

HRESULT DrawTriangleList(IDirect3DDevice9* device, const D3DVECTOR* vertices, size_t vertexCount)
{
    SoftwareDevice* software = AsSoftwareDevice(device);
    if (software == nullptr || (vertices == nullptr && vertexCount > 0))
    {
        return D3DERR_INVALIDCALL;
    }
    std::vector<D3DXVECTOR3> positions(vertices, vertices + vertexCount);
    // Vertices left over after the last full triangle are dropped: 8 vertices give 8 - 2 = 6
    // indices, hence two triangles.
    std::vector<uint32_t> indices(vertexCount - vertexCount % 3);
    for (size_t i = 0; i < indices.size(); ++i)
    {
        indices[i] = static_cast<uint32_t>(i);
    }
    return software->DrawIndexedTriangles(positions.data(), positions.size(), indices.data(), indices.size() / 3);
}

bool ReadDepthStencilWords(IDirect3DDevice9* device, std::vector<uint32_t>* out)
{
    SoftwareDevice* software = AsSoftwareDevice(device);
    return software != nullptr && out != nullptr && software->ReadDepthStencilWords(out);
}

bool SoftwareDevice::ReadDepthStencilWords(std::vector<uint32_t>* out) const
{
    if (m_depthStencil.empty())
    {
        return false;
    }
    *out = m_depthStencil;
    return true;
}

bool SoftwareDevice::ReadDepthStencil(int x, int y, float* depth, uint32_t* stencil) const
{
    // The bounds are checked before the index is formed, since a negative x would otherwise
    // address the end of the previous row.
    if (m_depthStencil.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height)
    {
        return false;
    }
    // Rows are stored one after another without padding: at width 640, pixel (3, 2) is word 2 *
    // 640 + 3 = 1283.
    const uint32_t word = m_depthStencil[static_cast<size_t>(y) * static_cast<size_t>(m_width) + x];
    // The upper 24 bits hold depth and the low 8 stencil: 0x80000005 gives 0x800000 / kDepthMax
    // and stencil 5. Either pointer may be null when that part is not wanted.
    if (depth != nullptr)
    {
        *depth = static_cast<float>(static_cast<double>(word >> 8) / raster::kDepthMax);
    }
    if (stencil != nullptr)
    {
        *stencil = word & 0xFFu;
    }
    return true;
}
} // namespace portable
