#pragma once

#include "Platform.h"

// One rigid link of a chain: its length and references to the two chain points it joins.
// The points belong to the chain; the references are set once and never change. They are part of
// the link's record, saying which points it joins, but nothing reads through them: the chain's
// solve and drawing work on its point fields directly.
class cLink
{
public:
    cLink(float _length, D3DXVECTOR3& _startPoint, D3DXVECTOR3& _endPoint);

    float m_length;            // the length as passed; never changed, never validated
    D3DXVECTOR3& m_startPoint; // the chain point where the link starts
    D3DXVECTOR3& m_endPoint;   // the chain point where the link ends
};
