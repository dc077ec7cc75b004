#include "cCamera.h"

cCamera::cCamera()
    : m_position(0.0f, 0.0f, 0.0f), m_up(0.0f, 0.0f, 0.0f), m_look(0.0f, 0.0f, 0.0f), m_side(0.0f, 0.0f, 0.0f),
      m_worldUp(0.0f, 1.0f, 0.0f), m_viewMatrix()
{
}

void cCamera::UpdateBasis()
{
    // Two cross products, each component stored as a float, neither normalised: the view matrix
    // uses only the up vector's direction.
    m_side.x = m_look.y * m_worldUp.z - m_look.z * m_worldUp.y;
    m_side.y = m_look.z * m_worldUp.x - m_look.x * m_worldUp.z;
    m_side.z = m_look.x * m_worldUp.y - m_look.y * m_worldUp.x;

    m_up.x = m_side.y * m_look.z - m_side.z * m_look.y;
    m_up.y = m_side.z * m_look.x - m_side.x * m_look.z;
    m_up.z = m_side.x * m_look.y - m_side.y * m_look.x;
}
