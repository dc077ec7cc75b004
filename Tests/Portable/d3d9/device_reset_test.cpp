// The software device's loss and Reset: lost, then not reset until a Reset works; Present shows
// nothing meanwhile; Reset refused while a default-pool resource of the D3DX line or font lives;
// everything back at its defaults after it.
#include "Installed.h"
#include "SoftwareDeviceFixture.h"

#include "portable/fault_injection_control.h"
#include "portable/headless_presenter.h"

#include <vector>

namespace
{
namespace faults = portable::faults;
using harness::ProgramPresentParameters;
using test_support::FakeWindow;

class DeviceReset : public test_support::SoftwareDeviceTest
{
protected:
    HRESULT Present() { return m_device->Present(nullptr, nullptr, nullptr, nullptr); }
    HRESULT Reset()
    {
        D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters(FakeWindow());
        return m_device->Reset(&parameters);
    }

    ID3DXLine* MakeLine()
    {
        ID3DXLine* line = nullptr;
        EXPECT_EQ(D3DXCreateLine(m_device, &line), D3D_OK);
        return line;
    }
    ID3DXFont* MakeFont()
    {
        ID3DXFont* font = nullptr;
        EXPECT_EQ(D3DXCreateFontA(m_device, 18, 0, FW_BOLD, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &font),
                  D3D_OK);
        return font;
    }

    portable::HeadlessPresenter m_presenter;
    harness::InstalledPresenter m_presenterInstalled{&m_presenter};
};

TEST_F(DeviceReset, AScriptedLossAnswersLostThenNotResetUntilReset)
{
    ASSERT_EQ(Present(), D3D_OK);
    faults::LoseDevice(3);
    EXPECT_EQ(Reset(), D3DERR_DEVICELOST) << "a lost device cannot be reset yet";
    for (int answer = 0; answer < 3; ++answer)
    {
        EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST) << answer;
    }
    for (int answer = 0; answer < 3; ++answer)
    {
        EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << answer;
    }
    // Drawing calls go through, but nothing reaches the presenter.
    EXPECT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    EXPECT_EQ(m_device->EndScene(), D3D_OK);
    EXPECT_EQ(Present(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_presenter.FrameCount(), 1);

    EXPECT_EQ(Reset(), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(Present(), D3D_OK);
    EXPECT_EQ(m_presenter.FrameCount(), 2);
}

// The loss is taken by whichever call asks first: a Present fails at once, and a loss with no
// lost frames is not reset straight away.
TEST_F(DeviceReset, ALossNoticedAtPresentOrWithoutLostFrames)
{
    faults::LoseDevice(1);
    EXPECT_EQ(Present(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_presenter.FrameCount(), 0);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(Reset(), D3D_OK);

    faults::LoseDevice(0);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(Reset(), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(DeviceReset, TheLineAndTheFontBlockResetUntilTheyAreToldOfTheLoss)
{
    ID3DXLine* line = MakeLine();
    ID3DXFont* font = MakeFont();
    ID3DXMesh* sphere = nullptr;
    ASSERT_EQ(D3DXCreateSphere(m_device, 0.05f, 6, 6, &sphere, nullptr), D3D_OK);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(font, nullptr);
    faults::LoseDevice(0);
    ASSERT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    EXPECT_EQ(Reset(), D3DERR_INVALIDCALL);
    EXPECT_EQ(line->OnLostDevice(), D3D_OK);
    EXPECT_EQ(Reset(), D3DERR_INVALIDCALL) << "the font still holds its resource";
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(font->OnLostDevice(), D3D_OK);
    EXPECT_EQ(font->OnLostDevice(), D3D_OK) << "a second call gives back nothing more";
    EXPECT_EQ(Reset(), D3D_OK) << "the managed sphere does not block it";
    EXPECT_EQ(line->OnResetDevice(), D3D_OK);
    EXPECT_EQ(font->OnResetDevice(), D3D_OK);

    // Both hold their resources again; the sphere draws as before.
    EXPECT_EQ(Reset(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST) << "a working device whose Reset fails is lost";
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    line->OnLostDevice();
    font->OnLostDevice();
    ASSERT_EQ(Reset(), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(sphere->DrawSubset(0), D3D_OK);
    EXPECT_EQ(m_device->EndScene(), D3D_OK);

    // Released while told of the loss, they give nothing back twice: a new line blocks Reset
    // again, and once it is released nothing does.
    EXPECT_EQ(line->Release(), 0u);
    EXPECT_EQ(font->Release(), 0u);
    ID3DXLine* second = MakeLine();
    EXPECT_EQ(Reset(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(Reset(), D3D_OK);
    EXPECT_EQ(sphere->Release(), 0u);
}

// Between OnLostDevice and OnResetDevice the line draws nothing, and the font measures but
// draws nothing.
TEST_F(DeviceReset, TheLineAndTheFontDrawNothingWhileToldOfTheLoss)
{
    ID3DXLine* line = MakeLine();
    ID3DXFont* font = MakeFont();
    ClearAll();
    const D3DXVECTOR3 points[2] = {{-1.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.5f}};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    RECT rect = {};
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    line->OnLostDevice();
    font->OnLostDevice();
    EXPECT_EQ(line->DrawTransform(points, 2, &identity, 0xFFFFFFFFu), D3DERR_INVALIDCALL);
    EXPECT_GT(font->DrawTextA(nullptr, "Controls:", -1, &rect, DT_CALCRECT, 0xFFFFFFFFu), 0);
    EXPECT_GT(rect.right, 0);
    EXPECT_EQ(font->DrawTextA(nullptr, "Controls:", -1, &rect, DT_NOCLIP, 0xFFFFFFFFu), 0);
    EXPECT_EQ(CountNot(kBackground, 0, 0, 1024, 768), 0);

    line->OnResetDevice();
    font->OnResetDevice();
    EXPECT_EQ(line->DrawTransform(points, 2, &identity, 0xFFFFFFFFu), D3D_OK);
    EXPECT_GT(font->DrawTextA(nullptr, "Controls:", -1, &rect, DT_NOCLIP, 0xFFFFFFFFu), 0);
    EXPECT_GT(CountPixels(0xFFFFFFFFu), 1000);
    EXPECT_EQ(m_device->EndScene(), D3D_OK);
    line->Release();
    font->Release();
}

// Every render state and transform is back at the value of a freshly made device, and the
// buffers are fresh and of the size asked for.
TEST_F(DeviceReset, ResetPutsStatesTransformsAndBuffersBackToTheirDefaults)
{
    D3DMATRIX moved{};
    moved._11 = moved._22 = moved._33 = moved._44 = 2.0f;
    for (DWORD state = 1; state < 256; ++state)
    {
        m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), 0x5A5A5A5Au);
    }
    for (DWORD transform : {DWORD{D3DTS_WORLD}, DWORD{D3DTS_VIEW}, DWORD{D3DTS_PROJECTION}, DWORD{D3DTS_TEXTURE0},
                            DWORD{D3DTS_WORLDMATRIX(3)}})
    {
        ASSERT_EQ(m_device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(transform), &moved), D3D_OK);
    }
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    ClearAll(0xFFFFFFFFu);

    D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters(FakeWindow());
    parameters.BackBufferWidth = 0; // filled in and written back, as by CreateDevice
    parameters.BackBufferHeight = 0;
    ASSERT_EQ(m_device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(parameters.BackBufferWidth, 1024u);
    EXPECT_EQ(parameters.BackBufferHeight, 768u);

    IDirect3DDevice9* fresh = nullptr;
    D3DPRESENT_PARAMETERS freshParameters = ProgramPresentParameters(FakeWindow());
    ASSERT_EQ(m_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, FakeWindow(),
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, &freshParameters, &fresh),
              D3D_OK);
    for (DWORD state = 1; state < 256; ++state)
    {
        DWORD value = 0;
        DWORD expected = 0;
        ASSERT_EQ(m_device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value), D3D_OK);
        ASSERT_EQ(fresh->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &expected), D3D_OK);
        EXPECT_EQ(value, expected) << "render state " << state;
    }
    for (DWORD transform : {DWORD{D3DTS_WORLD}, DWORD{D3DTS_VIEW}, DWORD{D3DTS_PROJECTION}, DWORD{D3DTS_TEXTURE0},
                            DWORD{D3DTS_WORLDMATRIX(3)}})
    {
        D3DMATRIX value{};
        ASSERT_EQ(m_device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(transform), &value), D3D_OK);
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                EXPECT_EQ(value.m[row][column], row == column ? 1.0f : 0.0f) << "transform " << transform;
            }
        }
    }
    fresh->Release();

    // No scene is open, nothing of the white clear is left and the depth is at its far value.
    EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(CountPixels(0xFFFFFFFFu), 0);
    float depth = 0.0f;
    ASSERT_TRUE(portable::ReadDepthStencil(m_device, 1023, 767, &depth, nullptr));
    EXPECT_EQ(depth, 1.0f);

    // Another size: the buffers follow it.
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    ASSERT_EQ(m_device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(BackBuffer().width, 640);
    EXPECT_EQ(BackBuffer().height, 480);
    EXPECT_FALSE(portable::ReadDepthStencil(m_device, 700, 100, &depth, nullptr));
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(m_presenter.LastFrame().width, 640);
}

// Reset starts with fresh buffers, and the frame a presenter still shows is left as it was.
TEST_F(DeviceReset, ResetLeavesThePresentedFrameAlone)
{
    ClearAll(0xFFFFFFFFu);
    ASSERT_EQ(Present(), D3D_OK);
    ClearAll(0xFF00FF00u);
    ASSERT_EQ(Reset(), D3D_OK);
    EXPECT_EQ(CountPixels(0xFF00FF00u), 0);
    ClearAll(0xFFFF0000u);
    ASSERT_EQ(m_presenter.FrameCount(), 1);
    EXPECT_EQ(m_presenter.LastFrame().At(0, 0) | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_EQ(m_presenter.LastFrame().At(1023, 767) | 0xFF000000u, 0xFFFFFFFFu);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(m_presenter.LastFrame().At(512, 384) | 0xFF000000u, 0xFFFF0000u);
}

TEST_F(DeviceReset, ResetRefusesWhatCreateDeviceRefuses)
{
    EXPECT_EQ(m_device->Reset(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters(FakeWindow());
    parameters.BackBufferFormat = D3DFMT_R5G6B5;
    EXPECT_EQ(m_device->Reset(&parameters), D3DERR_INVALIDCALL);
    EXPECT_EQ(parameters.BackBufferFormat, D3DFMT_R5G6B5) << "a refused Reset writes nothing back";
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(Present(), D3DERR_DEVICELOST);
    EXPECT_EQ(BackBuffer().width, 1024) << "the buffers stay as they were";
    EXPECT_EQ(Reset(), D3D_OK);
    EXPECT_EQ(Present(), D3D_OK);
}

// A scripted Reset failure counts as a failed Reset: the device waits for one that works.
TEST_F(DeviceReset, AResetFailingTwiceByScript)
{
    faults::LoseDevice(0);
    faults::FailCall("IDirect3DDevice9::Reset", D3DERR_OUTOFVIDEOMEMORY, 2);
    EXPECT_EQ(Reset(), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(Reset(), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(Present(), D3DERR_DEVICELOST);
    EXPECT_EQ(Reset(), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(faults::CallCount("IDirect3DDevice9::Reset"), 3);
}

// A loss scripted in text, as a test hands it to a program it starts.
TEST(DeviceLossText, LoseDeviceTakesAFrameCount)
{
    faults::Reset();
    std::string error;
    EXPECT_FALSE(faults::ApplyFaultText("LoseDevice=x", &error));
    EXPECT_NE(error.find("LoseDevice=x"), std::string::npos) << error;
    EXPECT_FALSE(faults::ApplyFaultText("LoseDevice=", &error));
    ASSERT_TRUE(faults::ApplyFaultText("LoseDevice=2;IDirect3DDevice9::Reset=E_FAIL*1", &error)) << error;
    int lostAnswers = 0;
    ASSERT_TRUE(faults::TakeDeviceLoss(&lostAnswers));
    EXPECT_EQ(lostAnswers, 2);
    EXPECT_FALSE(faults::TakeDeviceLoss(&lostAnswers)) << "a scripted loss is taken once";
    HRESULT hr = S_OK;
    EXPECT_TRUE(faults::ShouldFail("IDirect3DDevice9::Reset", &hr));
    EXPECT_EQ(hr, E_FAIL);
    faults::Reset();
}
} // namespace
