#include "cTextPacket.h"

// A packet is built empty: no font, no text, a zero rectangle (the font manager measures it when
// it is queued), a transparent black colour and no format flags.
cTextPacket::cTextPacket() : m_font(nullptr), m_text(), m_rect(), m_color(0.0f, 0.0f, 0.0f, 0.0f), m_flags(0) {}
