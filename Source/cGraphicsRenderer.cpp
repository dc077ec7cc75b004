// The Direct3D renderer: the Direct3D object, the device and the line object; the adapter checks
// and the device at start-up; the projection, the start of each frame, lines and text packets.
//
// Every call whose result is examined is traced through DXTrace with this file and the line of
// the call, and the next step runs regardless. The traces of start-up and of each frame name fixed
// lines (the tests keep the list): each of those calls stands on one line with its trace, fenced
// off from the formatter, and anything added above one of them moves it.
#include "cGraphicsRenderer.h"

#include "ProgramStart.h"

namespace
{
// The back buffer (1024 by 768) and the projection (pi/4 vertically, planes at 0.1 and 1000)
// are the program's start-up values.
using program_start::kBackBufferHeight;
using program_start::kBackBufferWidth;

using program_start::kFarPlane;
using program_start::kFieldOfView;
using program_start::kNearPlane;

// Every frame starts from an opaque dark blue (red 0, green 0, blue 50), the depth buffer at its
// far value and the stencil at zero.
constexpr D3DCOLOR kBackground = D3DCOLOR_XRGB(0, 0, 50);
constexpr float kClearDepth = 1.0f;
constexpr DWORD kClearStencil = 0;

// The adapter's display mode for the device-type check. Its own result is not examined.
D3DDISPLAYMODE DisplayModeOf(IDirect3D9* _object)
{
    D3DDISPLAYMODE mode = {};
    _object->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    return mode;
}
} // namespace

cGraphicsRenderer::cGraphicsRenderer()
    : m_D3DObject(nullptr), m_D3DDevice(nullptr), m_D3DPP(), m_D3DDeviceCaps(), m_projectionMatrix(), m_viewMatrix(),
      m_D3DLine(nullptr)
{
}

// Start-up. Without a Direct3D object there is nothing to create a device on, and without a
// device neither render states nor a line object can be made: those steps are left out, and the
// frames that follow draw nothing (the engine skips a frame without a device). The answer is true
// whatever failed. The present parameters ask for a windowed back buffer of 32-bit colour with a
// 24-bit depth and 8-bit stencil buffer, presented at once without waiting for the retrace.
bool cGraphicsRenderer::Initialize(HWND _hWnd)
{
    HRESULT hr = S_OK;

    m_D3DObject = Direct3DCreate9(D3D_SDK_VERSION);
    CheckDeviceCaps();

    m_D3DPP = D3DPRESENT_PARAMETERS();
    m_D3DPP.BackBufferWidth = kBackBufferWidth;
    m_D3DPP.BackBufferHeight = kBackBufferHeight;
    m_D3DPP.BackBufferFormat = D3DFMT_X8R8G8B8;
    m_D3DPP.BackBufferCount = 1;
    m_D3DPP.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_D3DPP.MultiSampleQuality = 0;
    m_D3DPP.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_D3DPP.hDeviceWindow = _hWnd;
    m_D3DPP.Windowed = TRUE;
    m_D3DPP.EnableAutoDepthStencil = TRUE;
    m_D3DPP.AutoDepthStencilFormat = D3DFMT_D24S8;
    m_D3DPP.Flags = 0;
    m_D3DPP.FullScreen_RefreshRateInHz = 0;
    m_D3DPP.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    if (m_D3DObject == nullptr)
    {
        return true;
    }

    // clang-format off
    if (FAILED(hr = m_D3DObject->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_D3DPP.hDeviceWindow, m_D3DDeviceCaps.m_capsFlags, &m_D3DPP, &m_D3DDevice))) DXTrace(__FILE__, __LINE__, hr, "m_D3DObject->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_D3DPP.hDeviceWindow, m_D3DDeviceCaps.m_capsFlags, &m_D3DPP, &m_D3DDevice)", FALSE);
    if (m_D3DDevice != nullptr)
    {
        if (FAILED(hr = m_D3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE))) DXTrace(__FILE__, __LINE__, hr, "m_D3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE)", FALSE);
        if (FAILED(hr = m_D3DDevice->SetRenderState(D3DRS_ZENABLE, TRUE))) DXTrace(__FILE__, __LINE__, hr, "m_D3DDevice->SetRenderState(D3DRS_ZENABLE, TRUE)", FALSE);
        if (FAILED(hr = m_D3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE))) DXTrace(__FILE__, __LINE__, hr, "m_D3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE)", FALSE);
        if (FAILED(hr = m_D3DDevice->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(250, 250, 250)))) DXTrace(__FILE__, __LINE__, hr, "m_D3DDevice->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(250, 250, 250))", FALSE);

        // The line object keeps its defaults: one pixel wide, no pattern, no antialiasing.
        if (FAILED(hr = D3DXCreateLine(m_D3DDevice, &m_D3DLine))) DXTrace(__FILE__, __LINE__, hr, "D3DXCreateLine(m_D3DDevice, &m_D3DLine)", FALSE);
    }
    // clang-format on
    return true;
}

void cGraphicsRenderer::CheckDeviceCaps()
{
    HRESULT hr = S_OK;
    D3DCAPS9 _caps = {};
    if (m_D3DObject != nullptr)
    {
        const D3DDISPLAYMODE _mode = DisplayModeOf(m_D3DObject);
        // clang-format off
        if (FAILED(hr = m_D3DObject->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, _mode.Format, _mode.Format, true))) DXTrace(__FILE__, __LINE__, hr, "m_D3DObject->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, _mode.Format, _mode.Format, true)", FALSE);
        // The two device-type checks, windowed with the display format and full screen with
        // 32-bit colour, decide nothing; a failing one is only reported.
        if (FAILED(hr = m_D3DObject->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, false))) DXTrace(__FILE__, __LINE__, hr, "m_D3DObject->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, false)", FALSE);

        // A record that cannot be read counts as all zero: software vertex processing and
        // neither shader 3.0 flag, rather than decisions taken on whatever it then held.
        if (FAILED(hr = m_D3DObject->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &_caps))) DXTrace(__FILE__, __LINE__, hr, "m_D3DObject->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &_caps)", FALSE);
        // clang-format on
        if (FAILED(hr))
        {
            _caps = D3DCAPS9();
        }
    }

    // Hardware vertex processing where the adapter transforms and lights, software otherwise;
    // never both, and no other behaviour flag (no pure, multithreaded or FPU-preserving device).
    m_D3DDeviceCaps.m_capsFlags &=
        ~static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    if ((_caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0)
    {
        m_D3DDeviceCaps.m_capsFlags |= D3DCREATE_HARDWARE_VERTEXPROCESSING;
    }
    else
    {
        m_D3DDeviceCaps.m_capsFlags |= D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    }

    // The shader flags start true and are only ever cleared here. Versions compare as unsigned
    // 32-bit numbers, so a 2.0 device clears both and exactly 3.0 keeps both.
    if (_caps.VertexShaderVersion < static_cast<DWORD>(D3DVS_VERSION(3, 0)))
    {
        m_D3DDeviceCaps.m_vertexShader30 = false;
    }
    if (_caps.PixelShaderVersion < static_cast<DWORD>(D3DPS_VERSION(3, 0)))
    {
        m_D3DDeviceCaps.m_pixelShader30 = false;
    }

    m_D3DDeviceCaps.m_maxVertexShaderConst = _caps.MaxVertexShaderConst;
    m_D3DDeviceCaps.m_numSimultaneousRTs = _caps.NumSimultaneousRTs;
}

// Rebuilt and set every frame: a left-handed perspective projection with a vertical field of
// view of pi/4, near plane 0.1 and far plane 1000. The aspect ratio is the back buffer's,
// 1024 / 768 = 1.3333334 as a float, whatever the size of the window's client area (presentation
// scales the back buffer to it). The result of setting the transform is not examined, and
// without a device the matrix is only computed.
void cGraphicsRenderer::SetProjection()
{
    const float aspect = static_cast<float>(m_D3DPP.BackBufferWidth) / static_cast<float>(m_D3DPP.BackBufferHeight);
    D3DXMatrixPerspectiveFovLH(&m_projectionMatrix, kFieldOfView, aspect, kNearPlane, kFarPlane);
    if (m_D3DDevice != nullptr)
    {
        m_D3DDevice->SetTransform(D3DTS_PROJECTION, &m_projectionMatrix);
    }
}

// The start of a frame: the view the engine copied in, the scene begun, the buffers cleared.
// Fill and cull modes are set again in every frame, so every mesh of the frame (the chain's
// spheres) is a wireframe with its counter-clockwise faces culled. The results of the view
// transform, BeginScene and Clear are not examined.
void cGraphicsRenderer::BeginFrame()
{
    HRESULT hr = S_OK;
    if (m_D3DDevice == nullptr)
    {
        return;
    }

    m_D3DDevice->SetTransform(D3DTS_VIEW, &m_viewMatrix);
    m_D3DDevice->BeginScene();
    m_D3DDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, kClearDepth,
                       kClearStencil);

    // clang-format off
    if (FAILED(hr = m_D3DDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME))) DXTrace(__FILE__, __LINE__, hr, "m_D3DDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME)", FALSE);
    if (FAILED(hr = m_D3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW))) DXTrace(__FILE__, __LINE__, hr, "m_D3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW)", FALSE);
    // clang-format on
}

// One 3-D segment through the line object, with the view-projection product computed afresh on
// every call (the view first: a point goes through the view, then the projection). No world
// transform takes part, so whatever the chain's spheres left on the device does not move lines.
// No Begin and End pair is placed around it, and the line object's width, pattern and
// antialiasing stay at their defaults. Without a line object nothing is drawn.
void cGraphicsRenderer::DrawLine(D3DXVECTOR3 _start, D3DXVECTOR3 _end, D3DXCOLOR _lineColor)
{
    HRESULT hr = S_OK;
    if (m_D3DLine == nullptr)
    {
        return;
    }

    const D3DXVECTOR3 _points[2] = {_start, _end};
    D3DXMATRIX _viewProj;
    D3DXMatrixMultiply(&_viewProj, &m_viewMatrix, &m_projectionMatrix);
    const D3DCOLOR _color = _lineColor;

    // clang-format off
    if (FAILED(hr = m_D3DLine->DrawTransform(_points, 2, &_viewProj, _color))) DXTrace(__FILE__, __LINE__, hr, "m_D3DLine->DrawTransform(_points, 2, &_viewProj, _color)", FALSE);
    // clang-format on
}

void cGraphicsRenderer::DrawTextPacket(cTextPacket* _packet)
{
    HRESULT hr = S_OK;
    if (_packet != nullptr && _packet->m_font != nullptr)
    {
        // clang-format off
        if (FAILED(hr = _packet->m_font->DrawTextA(NULL, _packet->m_text.c_str(), -1, &_packet->m_rect, _packet->m_flags | DT_NOCLIP, _packet->m_color))) DXTrace(__FILE__, __LINE__, hr, "_packet->m_font->DrawText(NULL, _packet->m_text.c_str(), -1, &_packet->m_rect, _packet->m_flags | DT_NOCLIP, _packet->m_color)", FALSE);
        // clang-format on
    }
}

// The line object lets go of its device resources, as a device must have before its Reset.
void cGraphicsRenderer::OnLostDevice()
{
    if (m_D3DLine != nullptr)
    {
        m_D3DLine->OnLostDevice();
    }
}

// Resets the device with the present parameters it was made with. On success the line object
// takes its resources again and the fixed render states of start-up are set again: Reset puts
// every state back to its default, and with lighting back on the spheres would draw black. A
// failed Reset is traced and answered false; the caller tries again later. The calls traced here
// keep the form of those at the fixed lines above, each on the line it reports.
bool cGraphicsRenderer::ResetDevice()
{
    HRESULT hr = S_OK;
    if (m_D3DDevice == nullptr)
    {
        return false;
    }
    // clang-format off
    if (FAILED(hr = m_D3DDevice->Reset(&m_D3DPP))) DXTrace(__FILE__, __LINE__, hr, "m_D3DDevice->Reset(&m_D3DPP)", FALSE);
    // clang-format on
    if (FAILED(hr))
    {
        return false;
    }
    if (m_D3DLine != nullptr)
    {
        m_D3DLine->OnResetDevice();
    }
    SetFixedRenderStates();
    return true;
}

// The render states that never change, as Initialize sets them (Initialize keeps its own calls,
// whose traces are known by their fixed lines).
void cGraphicsRenderer::SetFixedRenderStates()
{
    HRESULT hr = S_OK;
    if (m_D3DDevice == nullptr)
    {
        return;
    }
    // clang-format off
    if (FAILED(hr = m_D3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE))) DXTrace(__FILE__, __LINE__, hr, "m_D3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE)", FALSE);
    if (FAILED(hr = m_D3DDevice->SetRenderState(D3DRS_ZENABLE, TRUE))) DXTrace(__FILE__, __LINE__, hr, "m_D3DDevice->SetRenderState(D3DRS_ZENABLE, TRUE)", FALSE);
    if (FAILED(hr = m_D3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE))) DXTrace(__FILE__, __LINE__, hr, "m_D3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE)", FALSE);
    if (FAILED(hr = m_D3DDevice->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(250, 250, 250)))) DXTrace(__FILE__, __LINE__, hr, "m_D3DDevice->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(250, 250, 250))", FALSE);
    // clang-format on
}

// The three references are given up in this order: the Direct3D object, the device, the line
// object. The line object keeps the device alive until it is released itself.
cGraphicsRenderer::~cGraphicsRenderer()
{
    if (m_D3DObject != nullptr)
    {
        m_D3DObject->Release();
        m_D3DObject = nullptr;
    }
    if (m_D3DDevice != nullptr)
    {
        m_D3DDevice->Release();
        m_D3DDevice = nullptr;
    }
    if (m_D3DLine != nullptr)
    {
        m_D3DLine->Release();
        m_D3DLine = nullptr;
    }
}
