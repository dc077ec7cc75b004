// The software device's lost state and Reset, as the real runtime has them: a lost device answers
// D3DERR_DEVICELOST, then D3DERR_DEVICENOTRESET until it is reset; Present shows nothing
// meanwhile. Reset is refused while a default-pool resource lives, and a refused Reset leaves the
// device lost (once) and then not reset, or not reset still (only Reset, TestCooperativeLevel
// and Release are of use then). A successful Reset starts the device afresh: new buffers, render
// states and transforms at their defaults.
#include "d3d9/call_hooks.h"
#include "d3d9/present_parameters.h"
#include "d3d9/software_device_impl.h"

#include <algorithm>
#include <new>

namespace portable
{
void SoftwareDevice::NoticeScriptedLoss()
{
    int lostAnswers = 0;
    if (faults::TakeDeviceLoss(&lostAnswers))
    {
        m_loss = lostAnswers > 0 ? Loss::kLost : Loss::kNotReset;
        m_lostAnswersLeft = std::max(lostAnswers, 0);
    }
}

HRESULT SoftwareDevice::CooperativeLevel()
{
    switch (m_loss)
    {
    case Loss::kNone:
        return D3D_OK;
    case Loss::kLost:
        if (--m_lostAnswersLeft <= 0)
        {
            m_loss = Loss::kNotReset;
        }
        return D3DERR_DEVICELOST;
    case Loss::kNotReset:
        break;
    }
    return D3DERR_DEVICENOTRESET;
}

void SoftwareDevice::ReleaseDefaultPoolResource()
{
    if (m_defaultPoolResources > 0)
    {
        --m_defaultPoolResources;
    }
}

void SoftwareDevice::SetDefaultStates()
{
    std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
    m_renderStates[D3DRS_ZENABLE] = m_parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    m_renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    m_renderStates[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    m_renderStates[D3DRS_ZWRITEENABLE] = TRUE;
    m_renderStates[D3DRS_ALPHATESTENABLE] = FALSE;
    m_renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    m_renderStates[D3DRS_ALPHABLENDENABLE] = FALSE;
    m_renderStates[D3DRS_STENCILENABLE] = FALSE;
    m_renderStates[D3DRS_LIGHTING] = TRUE;
    m_renderStates[D3DRS_AMBIENT] = 0;
    m_renderStates[D3DRS_COLORVERTEX] = TRUE;
    m_world = IdentityMatrix();
    m_view = IdentityMatrix();
    m_projection = IdentityMatrix();
    m_otherTransforms.clear();
}

HRESULT SoftwareDevice::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    HRESULT hr = D3D_OK;
    const bool scriptedFailure = EnterCall("IDirect3DDevice9::Reset", &hr);
    NoticeScriptedLoss();
    if (m_loss == Loss::kLost)
    {
        return D3DERR_DEVICELOST;
    }
    if (!scriptedFailure)
    {
        hr = StartAfresh(pPresentationParameters);
    }
    if (FAILED(hr))
    {
        // A working device whose Reset fails is lost (one answer), then waits for a Reset that
        // works; one that was waiting already goes on waiting.
        if (m_loss == Loss::kNone)
        {
            m_loss = Loss::kLost;
            m_lostAnswersLeft = 1;
        }
        return hr;
    }
    m_loss = Loss::kNone;
    return D3D_OK;
}

HRESULT SoftwareDevice::StartAfresh(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    if (pPresentationParameters == nullptr || m_defaultPoolResources > 0)
    {
        return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS completed = *pPresentationParameters;
    const HRESULT hr = CompletePresentParameters(m_focusWindow, completed);
    if (FAILED(hr))
    {
        return hr;
    }

    // Fresh buffers, which count as wholly drawn; a presenter that still shows the last frame
    // keeps its own reference to it.
    const int width = static_cast<int>(completed.BackBufferWidth);
    const int height = static_cast<int>(completed.BackBufferHeight);
    std::shared_ptr<ColourBuffer> colour;
    std::vector<uint32_t> depth;
    try
    {
        colour = std::make_shared<ColourBuffer>(width, height);
        if (completed.EnableAutoDepthStencil)
        {
            depth.assign(static_cast<size_t>(width) * static_cast<size_t>(height), raster::PackDepth(1.0f, 0));
        }
    }
    catch (const std::bad_alloc&)
    {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    m_backBuffer = std::move(colour);
    m_frontBuffer.reset();
    m_depthStencil = std::move(depth); // empty without an automatic depth-stencil
    m_depthTiles = DrawnTiles(width, height);
    m_frameChanges.Forget();
    *pPresentationParameters = completed;
    m_parameters = completed;
    m_width = width;
    m_height = height;
    m_hasStencil = completed.EnableAutoDepthStencil && completed.AutoDepthStencilFormat == D3DFMT_D24S8;
    m_inScene = false;
    SetDefaultStates();
    return D3D_OK;
}
} // namespace portable
