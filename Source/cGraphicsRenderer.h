#pragma once

#include "Platform.h"
#include "cTextPacket.h"

// What the capability check found. Only m_capsFlags is used, by CreateDevice. The two shader-3.0
// flags (they start true and are only ever cleared) and the two copied counts are the rest of the
// record the check fills at start-up; nothing in this program reads them, since it draws with
// neither shaders nor more than one render target, and they are kept as the record is defined.
struct cDeviceCaps
{
    bool m_pixelShader30 = true;
    bool m_vertexShader30 = true;
    DWORD m_capsFlags = 0;            // behaviour flags passed to CreateDevice
    DWORD m_maxVertexShaderConst = 0; // copied from D3DCAPS9
    DWORD m_numSimultaneousRTs = 0;   // copied from D3DCAPS9
};

// Holds the Direct3D object, the device and the line object (one reference on each, given up in
// destruction). Initialize checks the adapter, creates a windowed 1024 by 768 device with a
// depth-stencil buffer and sets the fixed render states; every frame it sets the projection,
// begins and clears the frame and draws lines and text packets. Every failing call whose result
// it examines is traced through DXTrace and the next step runs regardless. Without a device or
// line object the drawing operations do nothing. A device that is not reset is reset through
// OnLostDevice and ResetDevice (the engine tells the fonts between them).
class cGraphicsRenderer
{
public:
    cGraphicsRenderer();
    ~cGraphicsRenderer();
    cGraphicsRenderer(const cGraphicsRenderer&) = delete;
    cGraphicsRenderer& operator=(const cGraphicsRenderer&) = delete;

    // Always true: like every step of start-up it answers with a bool, and a failing call in it is
    // traced and passed over rather than answered (the engine goes on with what was made).
    bool Initialize(HWND _hWnd);
    // The adapter checks and the capability decisions: the vertex processing and the shader flags.
    void CheckDeviceCaps();
    void SetProjection(); // 45 degree vertical field of view, back-buffer aspect, 0.1 to 1000
    void BeginFrame();    // view transform, begin scene, clear, wireframe, cull CCW
    void DrawLine(D3DXVECTOR3 _start, D3DXVECTOR3 _end, D3DXCOLOR _lineColor);
    // One queued packet, from the top left of its rectangle, unclipped, in its colour. A packet
    // without a font (its face name was never filed) has nothing to draw with and is skipped.
    void DrawTextPacket(cTextPacket* _packet);

    // The reset of a device that is not reset: OnLostDevice before it (the line object gives up
    // its device resources), then ResetDevice, which resets the device with m_D3DPP and, when that
    // works, has the line object take its resources again and sets the fixed render states again.
    // ResetDevice answers whether the device was reset; a failed Reset is traced.
    void OnLostDevice();
    bool ResetDevice();
    void SetFixedRenderStates(); // lighting off, depth test and write on, ambient 0xFFFAFAFA

    IDirect3D9* m_D3DObject;
    IDirect3DDevice9* m_D3DDevice;
    D3DPRESENT_PARAMETERS m_D3DPP;
    cDeviceCaps m_D3DDeviceCaps;
    D3DXMATRIX m_projectionMatrix;
    D3DXMATRIX m_viewMatrix; // copied in by the engine every frame
    ID3DXLine* m_D3DLine;
};
