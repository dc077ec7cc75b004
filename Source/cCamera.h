#pragma once

#include "Platform.h"

// The viewer: eye point and look vector (written by the application every frame), the side and
// up vectors derived from them, the fixed world-up vector and the view matrix (built by the engine).
class cCamera
{
public:
    cCamera(); // every vector zero except m_worldUp = (0, 1, 0)

    // m_side := m_look x m_worldUp, then m_up := m_side x m_look; neither is normalised.
    void UpdateBasis();

    D3DXVECTOR3 m_position;  // eye point in world space
    D3DXVECTOR3 m_up;        // up vector handed to the view matrix; not unit length
    D3DXVECTOR3 m_look;      // from the eye to the point looked at; not unit length
    D3DXVECTOR3 m_side;      // m_look x m_worldUp; not unit length
    D3DXVECTOR3 m_worldUp;   // (0, 1, 0), never changed
    D3DXMATRIX m_viewMatrix; // world to view; written every frame before it is read
};
