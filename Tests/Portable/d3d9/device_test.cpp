// The software device's own interface: creation, states, transforms, scenes, clearing and
// presentation.
#include "Installed.h"
#include "SoftwareDeviceFixture.h"

#include "portable/fault_injection_control.h"
#include "portable/presenter.h"

#include <cmath>
#include <limits>
#include <vector>

using harness::ProgramPresentParameters;
using test_support::FakeWindow;
using test_support::SoftwareDeviceTest;

// Exercises the software device through the Direct3D 9 interfaces, from asking for the factory
// object to handing frames to a presenter. Tests on AdapterTest own only an IDirect3D9 object and
// make their own devices, so they can vary the creation parameters; tests on SoftwareDeviceTest
// start with a device already in m_device. Beyond return codes, results are read back from the
// buffers through GetBackBuffer, ReadDepthStencil and the fixture's pixel helpers. Faults,
// replaced caps and the installed presenter are set outside any device, so they have to be in
// place before the call they are meant to affect.
TEST(Direct3DCreate9, GivesAnObjectOnlyForSdkVersion32)
{
    // 31 and 33 lie on either side of the accepted 32, so the version must match exactly; it is
    // not a minimum.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    EXPECT_EQ(Direct3DCreate9(33), nullptr);
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    // A count of 0 after one Release shows that the object was handed out with a single reference.
    EXPECT_EQ(direct3d->Release(), 0u);
}

// Fixture for tests that need the factory before there is a device. It owns only m_direct3d: a
// test that creates a device must release it itself.
class AdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Scripted faults and replaced caps belong to no object, so they are cleared before the
        // factory is made; otherwise an earlier test's settings could change what this one sees.
        portable::faults::Reset();
        m_direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_direct3d, nullptr);
    }
    void TearDown() override
    {
        m_direct3d->Release();
        // HardwareProcessingWorksWhereTheCapsOfferIt replaces the caps and does not put them back
        // itself; it relies on this call.
        portable::faults::Reset();
    }
    IDirect3D9* m_direct3d = nullptr;
};

TEST_F(AdapterTest, DisplayModeIsA32BitDesktop)
{
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(m_direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_GE(mode.Width, 1024u);
    EXPECT_GE(mode.Height, 768u);
    // There is one adapter, number 0, so 1 is the first number out of range.
    EXPECT_EQ(m_direct3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(AdapterTest, CheckDeviceTypeAcceptsTheDesktopFormatWindowedAndFullScreen)
{
    struct Case
    {
        UINT adapter;
        D3DDEVTYPE type;
        D3DFORMAT adapterFormat;
        D3DFORMAT backBufferFormat;
        BOOL windowed;
        HRESULT expected;
    };
    // Two kinds of refusal are kept apart. A well-formed question about something not offered,
    // such as the reference device or a 16-bit format, answers D3DERR_NOTAVAILABLE; an argument
    // that names nothing, such as adapter 1 or type 99, answers D3DERR_INVALIDCALL. A back buffer
    // with alpha is accepted over the X8R8G8B8 desktop.
    const Case cases[] = {
        {0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3D_OK},
        {0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE, D3D_OK},
        {0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3D_OK},
        {0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE, D3DERR_NOTAVAILABLE},
        {0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_D24S8, TRUE, D3DERR_NOTAVAILABLE},
        {0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DERR_NOTAVAILABLE},
        {1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DERR_INVALIDCALL},
        {0, static_cast<D3DDEVTYPE>(99), D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases)
    {
        // The cases share one assertion, so the message has to carry the arguments to tell which
        // row failed.
        EXPECT_EQ(m_direct3d->CheckDeviceType(c.adapter, c.type, c.adapterFormat, c.backBufferFormat, c.windowed),
                  c.expected)
            << "adapter " << c.adapter << " type " << c.type << " formats " << c.adapterFormat << "/"
            << c.backBufferFormat << " windowed " << c.windowed;
    }
}

TEST_F(AdapterTest, CapsReportASoftwareDeviceWithoutShaders)
{
    D3DCAPS9 caps{};
    ASSERT_EQ(m_direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    // With this bit absent, CreateDevice refuses hardware vertex processing, as the table in the
    // next test expects.
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(0, 0));
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(0, 0));
    EXPECT_EQ(caps.MaxVertexShaderConst, 0u);
    EXPECT_EQ(caps.NumSimultaneousRTs, 1u);
    // LESSEQUAL and counter-clockwise culling are also the starting values of D3DRS_ZFUNC and
    // D3DRS_CULLMODE, so caps without them would contradict the device's own defaults.
    EXPECT_NE(caps.ZCmpCaps & D3DPCMPCAPS_LESSEQUAL, 0u);
    EXPECT_NE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_CULLCCW, 0u);

    EXPECT_EQ(m_direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_direct3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
}

TEST_F(AdapterTest, CreateDeviceRefusesWhatItCannotMake)
{
    // One attempt at CreateDevice. Change edits a fresh copy of working parameters, so a refusal
    // can be put down to what the row alters. It is a plain function pointer, which means that a
    // lambda used here cannot capture anything.
    struct Case
    {
        const char* what;
        UINT adapter;
        D3DDEVTYPE type;
        HWND focus;
        DWORD flags;
        void (*change)(D3DPRESENT_PARAMETERS&);
        HRESULT expected;
    };
    const DWORD software = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    auto same = [](D3DPRESENT_PARAMETERS&) {};
    // The first row is the control: unchanged parameters must work, or the refusals below it prove
    // nothing. The two window rows belong together: both clear hDeviceWindow, and only the one
    // that also passes a null focus window is refused.
    const Case cases[] = {
        {"the program's parameters", 0, D3DDEVTYPE_HAL, FakeWindow(), software, same, D3D_OK},
        {"second adapter", 1, D3DDEVTYPE_HAL, FakeWindow(), software, same, D3DERR_INVALIDCALL},
        {"reference device", 0, D3DDEVTYPE_REF, FakeWindow(), software, same, D3DERR_NOTAVAILABLE},
        {"no vertex processing", 0, D3DDEVTYPE_HAL, FakeWindow(), 0, same, D3DERR_INVALIDCALL},
        {"hardware processing without hardware T&L", 0, D3DDEVTYPE_HAL, FakeWindow(),
         D3DCREATE_HARDWARE_VERTEXPROCESSING, same, D3DERR_INVALIDCALL},
        {"two processing modes", 0, D3DDEVTYPE_HAL, FakeWindow(),
         D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING, same, D3DERR_INVALIDCALL},
        {"pure software device", 0, D3DDEVTYPE_HAL, FakeWindow(), software | D3DCREATE_PUREDEVICE, same,
         D3DERR_INVALIDCALL},
        {"no window at all", 0, D3DDEVTYPE_HAL, nullptr, software,
         [](D3DPRESENT_PARAMETERS& p) { p.hDeviceWindow = nullptr; }, D3DERR_INVALIDCALL},
        {"focus window only", 0, D3DDEVTYPE_HAL, FakeWindow(), software,
         [](D3DPRESENT_PARAMETERS& p) { p.hDeviceWindow = nullptr; }, D3D_OK},
        {"multisampling", 0, D3DDEVTYPE_HAL, FakeWindow(), software,
         [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE; }, D3DERR_INVALIDCALL},
        {"16-bit back buffer", 0, D3DDEVTYPE_HAL, FakeWindow(), software,
         [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_R5G6B5; }, D3DERR_INVALIDCALL},
        {"colour format for depth", 0, D3DDEVTYPE_HAL, FakeWindow(), software,
         [](D3DPRESENT_PARAMETERS& p) { p.AutoDepthStencilFormat = D3DFMT_X8R8G8B8; }, D3DERR_INVALIDCALL},
        {"four back buffers", 0, D3DDEVTYPE_HAL, FakeWindow(), software,
         [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 4; }, D3DERR_INVALIDCALL},
        {"bad swap effect", 0, D3DDEVTYPE_HAL, FakeWindow(), software,
         [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = static_cast<D3DSWAPEFFECT>(9); }, D3DERR_INVALIDCALL},
        {"bad interval", 0, D3DDEVTYPE_HAL, FakeWindow(), software,
         [](D3DPRESENT_PARAMETERS& p) { p.PresentationInterval = 7; }, D3DERR_INVALIDCALL},
        {"huge back buffer", 0, D3DDEVTYPE_HAL, FakeWindow(), software,
         [](D3DPRESENT_PARAMETERS& p) { p.BackBufferWidth = 100000; }, D3DERR_INVALIDCALL},
        {"full screen without a size", 0, D3DDEVTYPE_HAL, FakeWindow(), software,
         [](D3DPRESENT_PARAMETERS& p)
         {
             // Both changes are needed. A zero width is legal for a windowed device, which fills
             // it in, and is refused only in full screen.
             p.Windowed = FALSE;
             p.BackBufferWidth = 0;
         },
         D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases)
    {
        // Built anew in each round, because the row's change edits the structure and a successful
        // CreateDevice may write into it.
        D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters(FakeWindow());
        c.change(parameters);
        // Starts as a non-null pointer to something that is not a device. The null check for
        // refused rows therefore proves that CreateDevice cleared the output, not that it left it
        // alone.
        IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(&parameters); // must be overwritten
        EXPECT_EQ(m_direct3d->CreateDevice(c.adapter, c.type, c.focus, c.flags, &parameters, &device), c.expected)
            << c.what;
        if (c.expected == D3D_OK)
        {
            ASSERT_NE(device, nullptr) << c.what;
            device->Release();
        }
        else
        {
            EXPECT_EQ(device, nullptr) << c.what;
        }
    }
    D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters(FakeWindow());
    // The remaining two refusals concern the pointers themselves, which the table cannot express:
    // first no place for the device, then no parameters.
    EXPECT_EQ(m_direct3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &parameters, nullptr),
              D3DERR_INVALIDCALL);
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(m_direct3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, nullptr,
                                       &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
}

TEST_F(AdapterTest, WindowedDeviceFillsInWhatWasLeftToTheRuntime)
{
    D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters(FakeWindow());
    // For a windowed device, zero sizes, D3DFMT_UNKNOWN and a zero count leave the choice to
    // CreateDevice.
    parameters.BackBufferWidth = 0;
    parameters.BackBufferHeight = 0;
    parameters.BackBufferFormat = D3DFMT_UNKNOWN;
    parameters.BackBufferCount = 0;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_direct3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &parameters, &device),
              D3D_OK);
    // The choices are written back into the caller's structure, so a program can learn the real
    // size from it after the call.
    EXPECT_EQ(parameters.BackBufferWidth, 1024u);
    EXPECT_EQ(parameters.BackBufferHeight, 768u);
    EXPECT_EQ(parameters.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(parameters.BackBufferCount, 1u);
    device->Release();
}

TEST_F(AdapterTest, BackBufferTakesThePresentedSize)
{
    D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters(FakeWindow());
    parameters.BackBufferWidth = 320;
    parameters.BackBufferHeight = 200;
    // Leaves the device without a depth buffer, which the second half of the test depends on.
    parameters.EnableAutoDepthStencil = FALSE;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_direct3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &parameters, &device),
              D3D_OK);
    portable::Surface32 surface{};
    ASSERT_TRUE(portable::GetBackBuffer(device, &surface));
    EXPECT_EQ(surface.width, 320);
    EXPECT_EQ(surface.height, 200);
    // Pitch is counted in pixels, not bytes: a row of 320 four-byte pixels would be 1280 in bytes.
    EXPECT_EQ(surface.pitch, 320);
    // 99 is no valid answer, so reading D3DZB_FALSE below shows that GetRenderState really wrote
    // the value. On a device with a depth buffer the same state starts as D3DZB_TRUE.
    DWORD value = 99;
    ASSERT_EQ(device->GetRenderState(D3DRS_ZENABLE, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_FALSE)); // no depth buffer, no depth test
    EXPECT_FALSE(portable::ReadDepthStencil(device, 0, 0, nullptr, nullptr));
    // Naming a buffer the device does not have is an error, not a clear that quietly does nothing.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    device->Release();
}

TEST_F(AdapterTest, HardwareProcessingWorksWhereTheCapsOfferIt)
{
    D3DCAPS9 caps{};
    ASSERT_EQ(m_direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // Adds one bit to the real caps and keeps the rest, so that bit alone makes the difference.
    // The new caps must be set before CreateDevice; under the ordinary ones the same flag is
    // refused.
    caps.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    portable::faults::SetDeviceCaps(caps);
    D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters(FakeWindow());
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_direct3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                       &parameters, &device),
              D3D_OK);
    device->Release();
}

TEST_F(SoftwareDeviceTest, RenderStatesStartAtTheirDefaults)
{
    struct Case
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // D3DRS_ZENABLE starts as D3DZB_TRUE here because the fixture's device has a depth buffer.
    const Case cases[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_LIGHTING, TRUE},
        {D3DRS_AMBIENT, 0},
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_STENCILENABLE, FALSE},
        {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_ALPHATESTENABLE, FALSE},
    };
    for (const Case& c : cases)
    {
        // This pattern equals none of the expected values, so a call that reports success without
        // writing is caught.
        DWORD value = 0xDEADBEEF;
        ASSERT_EQ(m_device->GetRenderState(c.state, &value), D3D_OK) << c.state;
        EXPECT_EQ(value, c.value) << "state " << c.state;
    }
}

TEST_F(SoftwareDeviceTest, RenderStatesHoldWhatWasSet)
{
    // Each value differs from its default (lighting on, ambient 0, solid fill), and all three are
    // set before the first is read, so a later write that disturbed an earlier state would show.
    EXPECT_EQ(m_device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    EXPECT_EQ(m_device->SetRenderState(D3DRS_AMBIENT, 0xFFFAFAFA), D3D_OK);
    EXPECT_EQ(m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME), D3D_OK);
    DWORD value = 0;
    ASSERT_EQ(m_device->GetRenderState(D3DRS_LIGHTING, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    ASSERT_EQ(m_device->GetRenderState(D3DRS_AMBIENT, &value), D3D_OK);
    EXPECT_EQ(value, 0xFFFAFAFAu);
    ASSERT_EQ(m_device->GetRenderState(D3DRS_FILLMODE, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DFILL_WIREFRAME));

    // 0 and 100000 lie outside the table of states at either end. They must be refused, since a
    // state number taken unchecked as an index would reach outside the table.
    EXPECT_EQ(m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(0), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(100000), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->GetRenderState(D3DRS_LIGHTING, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(SoftwareDeviceTest, TransformsStartAsIdentityAndHoldWhatWasSet)
{
    const D3DTRANSFORMSTATETYPE states[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};
    for (D3DTRANSFORMSTATETYPE state : states)
    {
        D3DMATRIX matrix{};
        ASSERT_EQ(m_device->GetTransform(state, &matrix), D3D_OK);
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                EXPECT_EQ(matrix.m[row][column], row == column ? 1.0f : 0.0f) << state << " " << row << column;
            }
        }
    }
    for (D3DTRANSFORMSTATETYPE state : states)
    {
        D3DMATRIX matrix{};
        for (int i = 0; i < 16; ++i)
        {
            // Adding the state number gives each transform its own matrix: the view (2) holds 2 to
            // 17, the projection (3) 3 to 18 and the world (256) 256 to 271. An answer from the
            // wrong slot or a transposed one fails. These small whole numbers are exact in a
            // float, so they can be compared for equality.
            matrix.m[i / 4][i % 4] = static_cast<float>(i + static_cast<int>(state));
        }
        ASSERT_EQ(m_device->SetTransform(state, &matrix), D3D_OK);
        D3DMATRIX back{};
        ASSERT_EQ(m_device->GetTransform(state, &back), D3D_OK);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(back.m[i / 4][i % 4], matrix.m[i / 4][i % 4]) << state;
        }
    }
    D3DMATRIX matrix{};
    EXPECT_EQ(m_device->SetTransform(D3DTS_WORLD, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->GetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
    // View is 2 and projection 3; 1 names no transform.
    EXPECT_EQ(m_device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(1), &matrix), D3DERR_INVALIDCALL);
}

TEST_F(SoftwareDeviceTest, ScenesDoNotNest)
{
    // A refused call changes nothing. The second BeginScene fails but leaves the first scene open,
    // so exactly one EndScene works after it, and a new scene can then begin.
    EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->EndScene(), D3D_OK);
    EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->EndScene(), D3D_OK);
}

TEST_F(SoftwareDeviceTest, CooperativeLevelIsFine)
{
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(SoftwareDeviceTest, ClearFillsColourDepthAndStencil)
{
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x12345678, 0.25f, 7),
              D3D_OK);
    // The count covers the whole buffer, 786432 pixels, and compares all 32 bits, so the alpha
    // byte 0x12 must be stored too.
    EXPECT_EQ(CountPixels(0x12345678), 1024 * 768);
    float depth = 0;
    uint32_t stencil = 0;
    // The last pixel of the last row, which a fill that stopped short would miss.
    ASSERT_TRUE(portable::ReadDepthStencil(m_device, 1023, 767, &depth, &stencil));
    // The tolerance leaves room for rounding in the stored depth; the far value 1.0 must come back
    // exactly, as checked further down.
    EXPECT_NEAR(depth, 0.25f, 1e-6f);
    EXPECT_EQ(stencil, 7u);

    // The program's clear.
    ASSERT_EQ(m_device->Clear(0, nullptr, 7, 0xFF000032, 1.0f, 0), D3D_OK);
    EXPECT_EQ(CountPixels(0xFF000032), 1024 * 768);
    ASSERT_TRUE(portable::ReadDepthStencil(m_device, 0, 0, &depth, &stencil));
    EXPECT_EQ(depth, 1.0f);
    EXPECT_EQ(stencil, 0u);
}

TEST_F(SoftwareDeviceTest, ClearTouchesOnlyTheBuffersItNames)
{
    // 7 is the target, depth and stencil flags together: 1 + 2 + 4. It gives all three buffers
    // known contents before each is cleared alone.
    ASSERT_EQ(m_device->Clear(0, nullptr, 7, 0xFF000000, 0.5f, 3), D3D_OK);
    // White and stencil 9 are passed but their buffers are not named, so the pixel must stay black
    // and the stencil 3.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 9), D3D_OK);
    float depth = 0;
    uint32_t stencil = 0;
    ASSERT_TRUE(portable::ReadDepthStencil(m_device, 10, 10, &depth, &stencil));
    EXPECT_EQ(depth, 1.0f);
    EXPECT_EQ(stencil, 3u);
    EXPECT_EQ(Pixel(10, 10), 0xFF000000u);
    // Now the depth argument is the one to ignore: 0.0 is passed and the depth must stay at 1.0.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0xFFFFFFFF, 0.0f, 200), D3D_OK);
    ASSERT_TRUE(portable::ReadDepthStencil(m_device, 10, 10, &depth, &stencil));
    EXPECT_EQ(depth, 1.0f);
    EXPECT_EQ(stencil, 200u);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 0.0f, 0), D3D_OK);
    ASSERT_TRUE(portable::ReadDepthStencil(m_device, 10, 10, &depth, &stencil));
    EXPECT_EQ(depth, 1.0f);
    EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);
}

TEST_F(SoftwareDeviceTest, ClearRectanglesAreClippedToTheBuffer)
{
    ClearAll(0xFF000000);
    // Corners are x1, y1, x2, y2, with the right and bottom edges left out. The second and third
    // rectangles stick out of the buffer, and the fourth has its right edge left of its left one.
    const D3DRECT rects[] = {{10, 20, 30, 25}, {-50, -50, 2, 1}, {1000, 760, 5000, 5000}, {40, 40, 30, 50}};
    ASSERT_EQ(m_device->Clear(4, rects, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // The first fills 20 x 5 = 100 pixels, the second is cut to 2 x 1 = 2, the third to columns
    // 1000-1023 and rows 760-767, 24 x 8 = 192, and the inverted one adds nothing: 294 in all.
    EXPECT_EQ(CountPixels(0xFFFF0000), 20 * 5 + 2 * 1 + 24 * 8);
    EXPECT_EQ(Pixel(10, 20), 0xFFFF0000u);
    // Columns 29 and 30 straddle the right edge: x2 = 30 is the first column not filled.
    EXPECT_EQ(Pixel(29, 24), 0xFFFF0000u);
    EXPECT_EQ(Pixel(30, 24), 0xFF000000u);
    EXPECT_EQ(Pixel(1023, 767), 0xFFFF0000u);
}

TEST_F(SoftwareDeviceTest, ClearRefusesWhatItCannotDo)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A count of 1 promises a rectangle that the null pointer does not supply.
    EXPECT_EQ(m_device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, -0.5f, 0), D3DERR_INVALIDCALL);
    // NaN needs its own case: it compares false with everything, so a test for below 0 or above 1
    // alone would let it through.
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, nan, 0), D3DERR_INVALIDCALL);
}

namespace
{
// Notes what each Present delivers. Windows and firstPixels grow together, one entry a call, while
// width and height keep only the latest frame. It copies the first pixel's value and holds on to
// no frame, which leaves the device free to use the buffer again.
class RecordingPresenter : public portable::IPresenter
{
public:
    void Present(HWND window, const portable::FrameView& frame) override
    {
        windows.push_back(window);
        width = frame.width;
        height = frame.height;
        firstPixels.push_back(frame.pixels[0]);
    }
    std::vector<HWND> windows;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> firstPixels;
};
} // namespace

TEST_F(SoftwareDeviceTest, PresentHandsTheBackBufferToThePresenter)
{
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK); // nobody installed: fine
    RecordingPresenter presenter;
    // Declared after the presenter, so it is destroyed first and the presenter outlives its
    // installation. The same order is used wherever a presenter is installed here.
    const harness::InstalledPresenter installed(&presenter);
    ClearAll(0xFF000032);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The third argument redirects this one frame to another window; with null there, the frame
    // goes to FakeWindow().
    EXPECT_EQ(m_device->Present(nullptr, nullptr, FakeWindow(7), nullptr), D3D_OK);
    const RECT source{0, 0, 10, 10};
    EXPECT_EQ(m_device->Present(&source, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL); // discard swap effect
    // Two entries from four calls: the first came before the presenter was installed, and the last
    // was refused and must not reach it. An ASSERT, since the lines below index into the vector.
    ASSERT_EQ(presenter.windows.size(), 2u);
    EXPECT_EQ(presenter.windows[0], FakeWindow());
    EXPECT_EQ(presenter.windows[1], FakeWindow(7));
    EXPECT_EQ(presenter.width, 1024);
    EXPECT_EQ(presenter.height, 768);
    EXPECT_EQ(presenter.firstPixels[0], 0xFF000032u);
}

// With the discard swap effect the device turns to its other buffer at each Present, so nothing
// drawn after a Present reaches the frame just presented, which a presenter may keep.
TEST_F(SoftwareDeviceTest, PresentTurnsToTheOtherBufferWithTheDiscardSwapEffect)
{
    RecordingPresenter presenter;
    const harness::InstalledPresenter installed(&presenter);
    // Pixel addresses serve as the identity of the buffers: the test follows which one the device
    // draws to by comparing them.
    const uint32_t* first = BackBuffer().pixels;
    ClearAll(0xFF000011);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const uint32_t* second = BackBuffer().pixels;
    EXPECT_NE(second, first);
    ClearAll(0xFF000022);
    // Read through the old address: the second clear went to the other buffer, so the presented
    // frame still holds its own colour.
    EXPECT_EQ(first[0], 0xFF000011u);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(BackBuffer().pixels, first); // nobody holds the first frame: the device takes it back
    EXPECT_EQ(presenter.firstPixels, (std::vector<uint32_t>{0xFF000011u, 0xFF000022u}));
}

// The copy swap effect keeps one buffer across Present, its content with it.
TEST_F(AdapterTest, CopySwapEffectKeepsTheBackBufferAcrossPresent)
{
    D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters(FakeWindow());
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_direct3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &parameters, &device),
              D3D_OK);
    // Taken before Present, to be compared with the address afterwards.
    portable::Surface32 before{};
    ASSERT_TRUE(portable::GetBackBuffer(device, &before));
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000033, 1.0f, 0), D3D_OK);
    RecordingPresenter presenter;
    const harness::InstalledPresenter installed(&presenter);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    portable::Surface32 after{};
    ASSERT_TRUE(portable::GetBackBuffer(device, &after));
    // The same address shows that the device did not turn to another buffer, and the pixel check
    // after it that Present left the content in place, so a program may go on drawing over its
    // last frame.
    EXPECT_EQ(after.pixels, before.pixels);
    EXPECT_EQ(after.pixels[0], 0xFF000033u);
    EXPECT_EQ(presenter.firstPixels, (std::vector<uint32_t>{0xFF000033u}));
    device->Release();
}
