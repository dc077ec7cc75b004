/*
 * Binds references to the caller's points, which must outlive the link.
 */
#include "cLink.h"

cLink::cLink(float _length, D3DXVECTOR3& _startPoint, D3DXVECTOR3& _endPoint)
    : m_length(_length), m_startPoint(_startPoint), m_endPoint(_endPoint)
{
}
