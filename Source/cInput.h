#pragma once

#include "Platform.h"

// The key state table: which virtual keys are down now and what each was before its latest
// change or the end of the latest frame, so that a held key and a fresh press can be told apart.
// A singleton, created by the first GetInstance. Codes above 255 are ignored by every operation.
class cInput
{
public:
    static constexpr unsigned int kKeyCount = 256;

    static cInput* GetInstance();

    void Clear();                                // all 512 bytes to zero
    void KeyDown(WPARAM _virtualKey);            // previous := current, current := 1
    void KeyUp(WPARAM _virtualKey);              // previous := current, current := 0
    bool IsKeyDown(WPARAM _virtualKey) const;    // current set
    bool IsKeyPressed(WPARAM _virtualKey) const; // current set and previous clear
    void CopyCurrentToPrevious();                // once per frame, after every read

    unsigned char m_current[kKeyCount];
    unsigned char m_previous[kKeyCount];

private:
    cInput();
    static cInput* s_instance;
    static bool s_created;
};
