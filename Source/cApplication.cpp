#include "cApplication.h"

#include "FloatMath.h"
#include "LengthText.h"
#include "ProgramStart.h"
#include "cEngine.h"
#include "cInput.h"
#include "resource.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

namespace
{
using program_start::kWindowTitle;
constexpr char kWindowClassName[] = "Test";
constexpr char kInitializeCaption[] = "Pellmora - cApplication::Initialize";
constexpr char kConsoleTitle[] = "Quorvane Debug Console";
constexpr char kTextFontName[] = "Arial";
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;

using program_start::kStartAngle;
using program_start::kStartHeight;
using program_start::kStartRadius;

// Every motion is a fixed step per frame; a frame lasts at least kFrameMinimumMs.
constexpr float kRadiusStep = 0.05f;
constexpr float kRadiusFloor = 2.0f;
constexpr float kAngleStep = 0.01f;
constexpr float kHeightStep = 0.05f;
constexpr float kPointStep = 0.005f;
constexpr DWORD kFrameMinimumMs = 17;

// The edits hold at most 255 characters; the buffers add the terminating zero.
constexpr int kLengthTextSize = 256;

constexpr char kHowToText[] =
    "Menu:\n"
    "File -> New Chain - Open a dialog box to create a new chain of inputted lengths\n"
    "File -> Open Debug Console - Opens a console window for debug information such as algorithm time\n"
    "File -> Close Debug Console - Closes the debug console window\n"
    "\n"
    "Instructions:\n"
    "The camera uses spherical coordinates and moves using the keys: W, A, D, S, R, F.\n"
    "The first link's starting point moves using the keys: Y, G, J, H, I, K.\n"
    "The target moves using the keys: NumPad1, NumPad2, NumPad4, NumPad6, NumPad7, NumPad8\n"
    "Press Enter to solve the chain.";

constexpr char kAboutText[] =
    "Quorvane Engineer Test\n"
    "Author: Orlenby\n"
    "Built with C++17, CMake and Visual Studio / MinGW-w64\n"
    "Uses DirectX SDK (June 2010)\n"
    "\n"
    "I went with an IK closed-form solution method for the solution which finds the exact angles of the links to a "
    "configuration. I first rotate the target onto the XZ plane along the Z axis. Then, I solve for the rotated target "
    "on the XZ plane. Lastly, I rotate the target back to the original position, but now I can also use the same "
    "rotations on the links. I do not show the links if I cannot find a solution.";

// One held key moving one coordinate of a chain point by a signed step.
struct PointKey
{
    WPARAM key;
    D3DXVECTOR3 cChain::*point;
    float D3DXVECTOR3::*coordinate;
    float step;
};

// The chain keys in the order they are applied: start point, then target.
const PointKey kPointKeys[] = {
    {'Y', &cChain::m_start, &D3DXVECTOR3::z, +kPointStep},
    {'H', &cChain::m_start, &D3DXVECTOR3::z, -kPointStep},
    {'J', &cChain::m_start, &D3DXVECTOR3::x, +kPointStep},
    {'G', &cChain::m_start, &D3DXVECTOR3::x, -kPointStep},
    {'I', &cChain::m_start, &D3DXVECTOR3::y, +kPointStep},
    {'K', &cChain::m_start, &D3DXVECTOR3::y, -kPointStep},
    {VK_NUMPAD8, &cChain::m_target, &D3DXVECTOR3::z, +kPointStep},
    {VK_NUMPAD2, &cChain::m_target, &D3DXVECTOR3::z, -kPointStep},
    {VK_NUMPAD6, &cChain::m_target, &D3DXVECTOR3::x, +kPointStep},
    {VK_NUMPAD4, &cChain::m_target, &D3DXVECTOR3::x, -kPointStep},
    {VK_NUMPAD7, &cChain::m_target, &D3DXVECTOR3::y, +kPointStep},
    {VK_NUMPAD1, &cChain::m_target, &D3DXVECTOR3::y, -kPointStep},
};
} // namespace

const char cApplication::kControlsText[] = "Controls:\n"
                                           "\t\t\t\t\t\t\t\t[W] - Camera move closer, [S] - Camera move back\n"
                                           "\t\t\t\t\t\t\t\t[A] - Camera rotate left, [D] - Camera rotate right\n"
                                           "\t\t\t\t\t\t\t\t[R] - Camera move up, [F] - Camera move down\n"
                                           "\t\t\t\t\t\t\t\t[Y] - Link 1 start point +Z, [H] - Link 1 start point -Z\n"
                                           "\t\t\t\t\t\t\t\t[J] - Link 1 start point +X, [G] - Link 1 start point -X\n"
                                           "\t\t\t\t\t\t\t\t[I] - Link 1 start point +Y, [K] - Link 1 start point -Y\n"
                                           "\t\t\t\t\t\t\t\t[NumPad8] - Target move +Z, [NumPad2] Target move -Z\n"
                                           "\t\t\t\t\t\t\t\t[NumPad6] - Target move +X, [NumPad4] Target move -X\n"
                                           "\t\t\t\t\t\t\t\t[NumPad7] - Target move +Y, [NumPad1] Target move -Y\n"
                                           "\t\t\t\t\t\t\t\t[ENTER] - Solve and move to target\n"
                                           "\t\t\t\t\t\t\t\tRed Line: X-axis, Green Line: Y-axis, Blue Line: Z-axis";

// ---------------------------------------------------------------------------------------------
// Entry point and window procedure

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR /*lpCmdLine*/, int /*nShowCmd*/)
{
    cApplication* application = cApplication::GetInstance();
    if (!application->Initialize(kWindowTitle, hInstance))
    {
        // Start-up failed after its message box; the process ends here, nothing is torn down.
        return -1;
    }
    application->Run();
    delete application;
    return 0;
}

LRESULT CALLBACK WndProc(HWND _hWnd, UINT _message, WPARAM _wParam, LPARAM _lParam)
{
    return cApplication::GetInstance()->HandleMessage(_hWnd, _message, _wParam, _lParam);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

cApplication* cApplication::s_instance = nullptr;
bool cApplication::s_created = false;

cApplication* cApplication::GetInstance()
{
    if (!s_created)
    {
        s_instance = new cApplication();
        s_created = true;
    }
    return s_instance;
}

cApplication::cApplication()
    : m_className(), m_hInstance(nullptr), m_hWnd(nullptr), m_consoleOpen(false), m_algorithmTimer(), m_frameTimer(),
      m_chain(nullptr), m_cameraHeight(0.0f), m_cameraRadius(0.0f), m_cameraAngle(0.0f)
{
}

bool cApplication::Initialize(const std::string& _title, HINSTANCE _hInstance)
{
    m_hInstance = _hInstance;
    m_className = kWindowClassName;

    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = m_hInstance;
    windowClass.hIcon = LoadIconA(m_hInstance, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // System colour index plus one names that colour's brush: 5 is the menu colour's.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_MENU + 1));
    windowClass.lpszMenuName = MAKEINTRESOURCEA(IDR_MAINMENU);
    windowClass.lpszClassName = m_className.c_str();
    windowClass.hIconSm = LoadIconA(m_hInstance, IDI_APPLICATION);
    if (RegisterClassExA(&windowClass) == 0)
    {
        MessageBoxA(nullptr, "Call to RegisterClassEx failed!", kInitializeCaption, MB_OK);
        return false;
    }

    // A caption, a system menu and a minimise box: the window can be neither resized nor maximised.
    // No menu argument: the class menu is used.
    HWND window =
        CreateWindowExA(0, m_className.c_str(), _title.c_str(), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                        CW_USEDEFAULT, kWindowWidth, kWindowHeight, GetDesktopWindow(), nullptr, m_hInstance, nullptr);
    if (window == nullptr)
    {
        MessageBoxA(nullptr, "Call to CreateWindowEx failed!", kInitializeCaption, MB_OK);
        return false;
    }
    m_hWnd = window;
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    UpdateWindow(m_hWnd);

    // The engine's own result is not examined: start-up goes on either way.
    cEngine* engine = cEngine::GetInstance();
    engine->Initialize(m_hWnd);

    m_cameraRadius = kStartRadius;
    m_cameraAngle = kStartAngle;
    m_cameraHeight = kStartHeight;
    PlaceCamera();

    cInput::GetInstance()->Clear();

    // Last: the chain builds its sphere mesh on the engine's device. Allocation failure leaves
    // the reference empty, which the frames and commands tolerate.
    m_chain = new (std::nothrow) cChain(1.0f, 1.0f);
    engine->m_chain = m_chain;
    return true;
}

void cApplication::Run()
{
    MSG message = {};
    do
    {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Update();
        // The record keeps the last message taken, so a pass without a message tests the one before.
    } while (message.message != WM_QUIT);
}

cApplication::~cApplication()
{
    cEngine* engine = cEngine::GetInstance();
    if (engine != nullptr)
    {
        delete engine;
    }
    cInput* input = cInput::GetInstance();
    if (input != nullptr)
    {
        delete input;
    }
    // After the engine, which only borrowed it.
    if (m_chain != nullptr)
    {
        delete m_chain;
        m_chain = nullptr;
    }
    // Fails while the window still exists (after File, Exit); nothing is to be done about it then.
    UnregisterClassA(m_className.c_str(), m_hInstance);
}

// ---------------------------------------------------------------------------------------------
// One frame

void cApplication::PlaceCamera()
{
    cCamera* camera = cEngine::GetInstance()->m_camera;
    const float sine = SinF(m_cameraAngle);
    const float cosine = CosF(m_cameraAngle);
    camera->m_position = D3DXVECTOR3(m_cameraRadius * cosine, m_cameraHeight, m_cameraRadius * sine);
    camera->m_look = D3DXVECTOR3(-camera->m_position.x, -m_cameraHeight, -camera->m_position.z);
}

void cApplication::Update()
{
    m_frameTimer.Start();

    cInput* input = cInput::GetInstance();
    cEngine* engine = cEngine::GetInstance();

    if (input->IsKeyDown('W'))
    {
        const float radius = m_cameraRadius - kRadiusStep;
        m_cameraRadius = radius > kRadiusFloor ? radius : kRadiusFloor;
    }
    if (input->IsKeyDown('S'))
    {
        m_cameraRadius += kRadiusStep;
    }
    if (input->IsKeyDown('A'))
    {
        m_cameraAngle -= kAngleStep;
    }
    if (input->IsKeyDown('D'))
    {
        m_cameraAngle += kAngleStep;
    }
    if (input->IsKeyDown('R'))
    {
        m_cameraHeight += kHeightStep;
    }
    if (input->IsKeyDown('F'))
    {
        m_cameraHeight -= kHeightStep;
    }

    PlaceCamera();

    // Without a chain there is nothing to move or solve; the rest of the frame still runs.
    if (m_chain != nullptr)
    {
        for (const PointKey& pointKey : kPointKeys)
        {
            if (input->IsKeyDown(pointKey.key))
            {
                (m_chain->*pointKey.point).*pointKey.coordinate += pointKey.step;
            }
        }

        if (input->IsKeyPressed(VK_RETURN))
        {
            if (m_consoleOpen)
            {
                m_algorithmTimer.Start();
            }
            m_chain->Solve();
            if (m_consoleOpen)
            {
                std::printf("Quorvane Algorithm Time: %d milliseconds\n\n",
                            static_cast<int>(m_algorithmTimer.Elapsed()));
            }
        }
    }

    // After every read of the table this frame, so that a fresh key-down counts in this frame only.
    input->CopyCurrentToPrevious();

    // Components of 255 clamp to full intensity: opaque white. Flags 0: left, top, tabs unexpanded.
    engine->AddText(kControlsText, kTextFontName, 0, D3DXCOLOR(255.0f, 255.0f, 255.0f, 255.0f));
    engine->RenderFrame();

    // Busy wait: the frame's own work counts toward the minimum, and a late frame does not wait.
    while (m_frameTimer.Elapsed() < kFrameMinimumMs)
    {
    }
}

// ---------------------------------------------------------------------------------------------
// Messages and menu commands

LRESULT cApplication::HandleMessage(HWND _hWnd, UINT _message, WPARAM _wParam, LPARAM _lParam)
{
    switch (_message)
    {
    case WM_DESTROY:
        if (FreeConsole())
        {
            m_consoleOpen = false;
        }
        PostQuitMessage(0);
        break;
    case WM_KEYDOWN:
        cInput::GetInstance()->KeyDown(_wParam);
        break;
    case WM_KEYUP:
        cInput::GetInstance()->KeyUp(_wParam);
        break;
    case WM_COMMAND:
        HandleCommand(_wParam);
        break;
    default:
        break;
    }
    // Every message, handled or not, also gets the default processing.
    return DefWindowProcA(_hWnd, _message, _wParam, _lParam);
}

void cApplication::HandleCommand(WPARAM _command)
{
    // A menu command carries 0 in the high half, so the whole value is the command number.
    switch (_command)
    {
    case ID_FILE_NEWCHAIN:
        DialogBoxParamA(m_hInstance, MAKEINTRESOURCEA(IDD_NEWCHAIN), m_hWnd, NewChainDialogProc, 0);
        // However the dialog ended: after Cancel these are the unchanged lengths.
        if (m_consoleOpen && m_chain != nullptr)
        {
            std::printf("New Chain; Link 1 Length: %f, Link 2 Length: %f\n",
                        static_cast<double>(m_chain->m_link1.m_length), static_cast<double>(m_chain->m_link2.m_length));
        }
        break;
    case ID_FILE_OPENDEBUGCONSOLE:
        OpenDebugConsole();
        break;
    case ID_FILE_CLOSEDEBUGCONSOLE:
        CloseDebugConsole();
        break;
    case ID_FILE_EXIT:
        // The window stays: the loop ends and the teardown runs while it still exists.
        CloseDebugConsole();
        PostQuitMessage(0);
        break;
    case ID_HELP_HOWTO:
        MessageBoxA(nullptr, kHowToText, "How To", MB_ICONINFORMATION);
        break;
    case ID_HELP_ABOUT:
        MessageBoxA(nullptr, kAboutText, "About", MB_ICONINFORMATION);
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK NewChainDialogProc(HWND _hDlg, UINT _message, WPARAM _wParam, LPARAM /*_lParam*/)
{
    // Everything else, the initialisation message included, is left to the dialog machinery.
    if (_message != WM_COMMAND)
    {
        return 0;
    }
    switch (LOWORD(_wParam))
    {
    case IDOK:
    {
        char length1Text[kLengthTextSize] = {};
        char length2Text[kLengthTextSize] = {};
        GetWindowTextA(GetDlgItem(_hDlg, IDC_LINK1LENGTH), length1Text, kLengthTextSize);
        GetWindowTextA(GetDlgItem(_hDlg, IDC_LINK2LENGTH), length2Text, kLengthTextSize);
        EndDialog(_hDlg, 0);

        // Replaced in one step inside the dialog's dispatch, so no frame ever sees the old chain
        // destroyed while still referred to.
        cApplication* application = cApplication::GetInstance();
        delete application->m_chain;
        application->m_chain = new (std::nothrow) cChain(LengthFromText(length1Text), LengthFromText(length2Text));
        cEngine::GetInstance()->m_chain = application->m_chain;
        break;
    }
    case IDCANCEL:
        EndDialog(_hDlg, -1);
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Debug console

bool cApplication::OpenDebugConsole()
{
    if (m_consoleOpen)
    {
        return false;
    }
    if (!AllocConsole())
    {
        return false;
    }
    SetConsoleTitleA(kConsoleTitle);

    // Standard output becomes the console: a text-mode descriptor on the console's output
    // handle, a stream on it, and that stream's descriptor copied over standard output's, so that
    // printf and the stream library both write to the console from now on. The copy keeps the
    // console open, so the intermediate stream is closed again rather than leaked on every open.
    const int consoleFd = _open_osfhandle(reinterpret_cast<intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)), _O_TEXT);
    if (consoleFd != -1)
    {
        FILE* consoleStream = _fdopen(consoleFd, "w");
        if (consoleStream != nullptr)
        {
            std::fflush(stdout);
            // A GUI program's runtime may start with no descriptor behind standard output at all
            // (the Universal CRT reports -2, older ones -1); it then needs one before it can be
            // made a copy of the console's. Where a descriptor exists, this does not run.
            if (_fileno(stdout) < 0)
            {
                std::freopen("CONOUT$", "w", stdout);
            }
            _dup2(_fileno(consoleStream), _fileno(stdout));
            std::fclose(consoleStream);
        }
        else
        {
            _close(consoleFd);
        }
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::ios::sync_with_stdio(true);

    m_consoleOpen = true;
    return true;
}

bool cApplication::CloseDebugConsole()
{
    // The flag is not consulted: a console attached some other way is detached too.
    if (!FreeConsole())
    {
        return false;
    }
    m_consoleOpen = false;
    return true;
}
