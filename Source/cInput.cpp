/*
 * Shifts one key's state from current to previous on each message, and the whole table's on the
 * per-frame copy.
 */
#include "cInput.h"

#include <cstring>

cInput* cInput::s_instance = nullptr;
bool cInput::s_created = false;

cInput* cInput::GetInstance()
{
    if (!s_created)
    {
        s_instance = new cInput();
        s_created = true;
    }
    return s_instance;
}

cInput::cInput() : m_current(), m_previous() {}

void cInput::Clear()
{
    std::memset(m_current, 0, sizeof(m_current));
    std::memset(m_previous, 0, sizeof(m_previous));
}

// Key messages carry codes 0 to 255; anything larger would index past the tables and is ignored.
void cInput::KeyDown(WPARAM _virtualKey)
{
    if (_virtualKey >= kKeyCount)
    {
        return;
    }
    // Saved before the write, so a repeated down message leaves 1 and 1, no longer a press.
    m_previous[_virtualKey] = m_current[_virtualKey];
    m_current[_virtualKey] = 1;
}

void cInput::KeyUp(WPARAM _virtualKey)
{
    if (_virtualKey >= kKeyCount)
    {
        return;
    }
    m_previous[_virtualKey] = m_current[_virtualKey];
    m_current[_virtualKey] = 0;
}

bool cInput::IsKeyDown(WPARAM _virtualKey) const
{
    // The range test comes first, so code 256 answers false without reading the table.
    return _virtualKey < kKeyCount && m_current[_virtualKey] != 0;
}

bool cInput::IsKeyPressed(WPARAM _virtualKey) const
{
    return _virtualKey < kKeyCount && m_current[_virtualKey] != 0 && m_previous[_virtualKey] == 0;
}

void cInput::CopyCurrentToPrevious()
{
    // Ends a press: a held key goes from current 1, previous 0 to 1 and 1.
    std::memcpy(m_previous, m_current, sizeof(m_current));
}
