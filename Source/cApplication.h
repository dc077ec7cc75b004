#pragma once

#include "Platform.h"
#include "cChain.h"
#include "cTimer.h"

#include <string>

// The root object of the program: owns the main window, the two stopwatches, the camera's orbit
// values and the current chain. A singleton, created by the first GetInstance; WinMain deletes it
// at the end and the accessor is never reset.
//
// Calling order: GetInstance, Initialize, Run, delete. Initialize registers the window class,
// creates and shows the window, starts the engine, places the camera, clears the key table and
// creates the first chain (lengths 1 and 1); Run polls one message per pass and runs one frame
// (Update) per pass until the quit message has been taken; the destructor destroys the engine,
// the key table and the chain, in that order, and unregisters the window class.
//
// The chain reference is empty only when a chain could not be allocated; every frame and command
// then leaves out what needs a chain.
class cApplication
{
public:
    static cApplication* GetInstance();
    ~cApplication();
    cApplication(const cApplication&) = delete;
    cApplication& operator=(const cApplication&) = delete;

    // Start-up. False (after a message box) when the window class cannot be registered or the
    // window cannot be created; nothing is torn down then.
    bool Initialize(const std::string& _title, HINSTANCE _hInstance);

    // The main loop: at most one message taken and dispatched per pass, then one frame, until the
    // quit message has been taken (that pass still runs its frame).
    void Run();

    // One frame: held keys move the camera's orbit, the start point and the target; a fresh
    // Enter solves (timed and reported while the console is open); the controls text is queued,
    // the frame drawn and the whole frame paced to at least 17 ms.
    void Update();

    // Key messages write the key table, menu commands run, WM_DESTROY detaches the console and
    // posts the quit message; every message then goes to DefWindowProcA, whose result is returned.
    LRESULT HandleMessage(HWND _hWnd, UINT _message, WPARAM _wParam, LPARAM _lParam);

    // Attaches a new console titled "Quorvane Debug Console" and binds standard output to it,
    // unbuffered. False when a console is open already or none can be attached.
    bool OpenDebugConsole();

    // Detaches the console. False, changing nothing, when none is attached.
    bool CloseDebugConsole();

    // The list of controls drawn over the scene in every frame.
    static const char kControlsText[];

    std::string m_className; // window class name: "Test" after Initialize
    HINSTANCE m_hInstance;   // module instance given to WinMain
    HWND m_hWnd;             // the main window
    bool m_consoleOpen;      // the debug console is attached
    cTimer m_algorithmTimer; // times one solve while the console is open
    cTimer m_frameTimer;     // paces the frames
    cChain* m_chain;         // owned: the current chain; the engine refers to the same one
    float m_cameraHeight;    // Y of the eye point
    float m_cameraRadius;    // distance of the eye from the Y axis; never below 2 after W
    float m_cameraAngle;     // angle of the eye in the XZ plane, from +X toward +Z, radians

private:
    cApplication();

    // Writes the eye point and the look vector (eye to origin) of the orbit into the engine's camera.
    void PlaceCamera();
    // Carries out the menu command with this number; unknown numbers do nothing.
    void HandleCommand(WPARAM _command);

    static cApplication* s_instance;
    static bool s_created;
};

// The window procedure of the class "Test": hands every message to the application's HandleMessage.
LRESULT CALLBACK WndProc(HWND _hWnd, UINT _message, WPARAM _wParam, LPARAM _lParam);

// The New Chain dialog: on OK reads both length edits, ends the dialog and replaces the chain by
// one of the typed lengths (atof, narrowed to float); on Cancel ends the dialog. Returns 0 for
// every message.
INT_PTR CALLBACK NewChainDialogProc(HWND _hDlg, UINT _message, WPARAM _wParam, LPARAM _lParam);
