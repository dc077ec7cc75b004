// The software Direct3D 9 device and the Direct3D object that creates it. Internal to the
// stand-in platform: the D3DX line and mesh draw through the device's own entry points below.
#pragma once

#include "d3d9/clear_tracking.h"
#include "d3d9/clip.h"
#include "d3d9/com_object.h"
#include "d3d9/frame_changes.h"
#include "d3d9/raster.h"
#include "portable/d3dx9_math.h"
#include "portable/software_device.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace portable
{
// The record GetDeviceCaps reports for the software device: no hardware transform and
// lighting, no shaders, one render target (see caps.cpp).
D3DCAPS9 SoftwareDeviceCaps();

// The Direct3D object: one adapter (the default) with one device type (HAL), whose devices are
// software devices. Reference counted; deleted when its count reaches zero. Every device holds
// a reference on the object that created it, as the real runtime does.
class SoftwareDirect3D9 final : public ComObject<IDirect3D9>
{
public:
    SoftwareDirect3D9() = default;

    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat, D3DFORMAT BackBufferFormat,
                            BOOL bWindowed) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice9** ppReturnedDeviceInterface) override;

private:
    ~SoftwareDirect3D9() override = default;
};

// The device: an X8R8G8B8 back buffer of the presented size and, with an automatic
// depth-stencil, a D24S8 depth-stencil buffer. Render states and transforms start at the real
// defaults. Draws are accepted only between BeginScene and EndScene.
//
// With the discard swap effect the device keeps two colour buffers and turns to the other one at
// every Present, handing the finished one to the presenter as a shared frame (presenter.h): the
// presenter may keep it without copying, and the device never draws into a buffer that anyone
// else still holds, taking a fresh one instead. What the back buffer holds after such a Present
// is undefined, as on the real runtime (the program clears every frame). With the copy and flip
// swap effects there is one colour buffer, kept across Present, whose view the presenter gets
// for the duration of the call. Each presented frame comes with the tiles in which it may differ
// from the frame presented before it (frame_changes.h), so that a display repaints only those.
class SoftwareDevice final : public ComObject<IDirect3DDevice9>
{
public:
    // The present parameters must have been validated (CreateDevice does it). Takes a reference
    // on `direct3d`, given back when the device dies. Throws std::bad_alloc when the buffers do
    // not fit in memory.
    SoftwareDevice(IDirect3D9* direct3d, HWND focusWindow, const D3DPRESENT_PARAMETERS& parameters);

    HRESULT TestCooperativeLevel() override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override;
    // Refused with D3DERR_DEVICELOST while the device is lost and D3DERR_INVALIDCALL while a
    // default-pool resource lives or the parameters do not fit; a refused Reset leaves a working
    // device lost (one answer) and then not reset, one not reset as it was. A successful one
    // makes fresh buffers of the (completed) parameters, written back, and puts render states and
    // transforms back to their defaults (device_reset.cpp).
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;

    // Default-pool resources of the D3DX objects (their own buffers on the real runtime): while
    // any is held the device cannot be reset. Every hold is given back exactly once.
    void HoldDefaultPoolResource() { ++m_defaultPoolResources; }
    void ReleaseDefaultPoolResource();
    int DefaultPoolResources() const { return m_defaultPoolResources; }

    // Entry points of the D3DX objects. Both return D3DERR_INVALIDCALL (drawing nothing) outside
    // a scene.
    // An indexed triangle list in object space, through world x view x projection, under the
    // current fill, cull, depth and lighting states. Indices past the vertex list are skipped.
    HRESULT DrawIndexedTriangles(const D3DXVECTOR3* vertices, size_t vertexCount, const uint32_t* indices,
                                 size_t triangleCount);
    // A polyline whose points are taken to clip space by `toClip` alone (no device transform),
    // in `color`, over whatever is there: the depth buffer is neither tested nor written.
    HRESULT DrawPolyline(const D3DXVECTOR3* points, size_t count, const D3DMATRIX& toClip, D3DCOLOR color);

    // The back buffer's memory; it counts as wholly drawn, since anything may be written into it.
    Surface32 BackBuffer();
    // The same view for a writer that reports what it writes through NoteDrawn.
    Surface32 BackBufferForDrawing();
    void NoteDrawn(const PixelBox& box);
    // Whether the box of the back buffer holds only the colour of its last whole clear (see
    // clear_tracking.h), which `colour` then receives. Never in the reference mode.
    bool HoldsOnlyClearColour(const PixelBox& box, uint32_t* colour) const;
    // The reference mode clears whole buffers every time, and nothing may rely on what a buffer
    // held before: the same pictures the slow way, for tests to compare against.
    void SetReferenceMode(bool on) { m_referenceMode = on; }
    bool ReferenceMode() const { return m_referenceMode; }

    bool ReadDepthStencil(int x, int y, float* depth, uint32_t* stencil) const;
    bool ReadDepthStencilWords(std::vector<uint32_t>* out) const;
    bool InScene() const { return m_inScene; }

private:
    ~SoftwareDevice() override;

    // Where the device stands after a loss: lost (answering D3DERR_DEVICELOST a number of times
    // more), then not reset until a Reset succeeds.
    enum class Loss
    {
        kNone,
        kLost,
        kNotReset,
    };
    // Takes a loss that a test has scripted (fault_injection.h), if any.
    void NoticeScriptedLoss();
    // The cooperative level of the device's own state, counting down a lost device's answers.
    HRESULT CooperativeLevel();
    // Render states and transforms at the runtime's defaults, as after creation and Reset.
    void SetDefaultStates();
    // The work of a Reset that may go ahead: checks, new buffers, default states.
    HRESULT StartAfresh(D3DPRESENT_PARAMETERS* pPresentationParameters);

    raster::Target RasterTarget();
    // After the discard swap effect's Present: the presented buffer becomes the front buffer and
    // the other one, or a fresh one if a presenter still holds it, the back buffer.
    void TurnBuffers();
    void ClearRect(LONG x1, LONG y1, LONG x2, LONG y2, DWORD flags, uint32_t color, uint32_t depthStencil);
    // A clear of the whole of both buffers, through their records (clear_tracking.h).
    void ClearWhole(DWORD flags, uint32_t color, uint32_t depthStencil);
    // A vertex of an indexed draw, taken to clip space and, when it lies inside the view volume,
    // to the screen.
    struct PreparedVertex
    {
        raster::ClipVertex clip;
        raster::ScreenVertex screen;
        bool inside;
    };
    void DrawTriangle(const PreparedVertex& a, const PreparedVertex& b, const PreparedVertex& c,
                      const raster::Target& target, uint32_t color);
    void DrawTriangle(const raster::ClipVertex& a, const raster::ClipVertex& b, const raster::ClipVertex& c,
                      const raster::Target& target, uint32_t color);
    void DrawScreenPolygon(const raster::ScreenVertex* screen, int count, const bool* edges,
                           std::array<const raster::ClipVertex*, 3> originals, const raster::Target& target,
                           uint32_t color);

    IDirect3D9* m_direct3d;
    HWND m_focusWindow;
    D3DPRESENT_PARAMETERS m_parameters;
    int m_width;
    int m_height;
    // A colour buffer with the record of what has been drawn into it since its last clear. A new
    // one holds opaque black and counts as wholly drawn.
    struct ColourBuffer
    {
        ColourBuffer(int width, int height)
            : pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u), drawn(width, height)
        {
        }
        uint32_t* data() { return pixels.data(); }

        std::vector<uint32_t> pixels;
        DrawnTiles drawn;
    };
    std::shared_ptr<ColourBuffer> m_backBuffer;  // drawn into
    std::shared_ptr<ColourBuffer> m_frontBuffer; // the last presented, discard swap effect only
    // m_width by m_height words, rows top to bottom; empty without an automatic depth-stencil.
    std::vector<uint32_t> m_depthStencil;
    DrawnTiles m_depthTiles;     // what has been written since the last whole clear
    FrameChanges m_frameChanges; // from each presented frame to the next
    bool m_referenceMode = false;
    bool m_hasStencil = false;
    bool m_inScene = false;
    DWORD m_renderStates[256];
    D3DMATRIX m_world;
    D3DMATRIX m_view;
    D3DMATRIX m_projection;
    std::map<DWORD, D3DMATRIX> m_otherTransforms; // the further world and texture matrices, kept only
    std::vector<PreparedVertex> m_clipVertices;   // scratch, kept to avoid allocating per draw
    Loss m_loss = Loss::kNone;
    int m_lostAnswersLeft = 0; // D3DERR_DEVICELOST answers still to come while lost
    int m_defaultPoolResources = 0;
};

// The software device behind an interface pointer, or nullptr for a null one or one made elsewhere.
SoftwareDevice* AsSoftwareDevice(IDirect3DDevice9* device);

// Row-vector product a x b (a point is taken through a first).
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
D3DMATRIX IdentityMatrix();
} // namespace portable
