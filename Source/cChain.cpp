#include "cChain.h"

#include "FloatMath.h"
#include "cEngine.h"

#include <cstdio>

namespace
{
// The angles of the solver, as single-precision bit patterns: pi/2 is 0x3FC90FDB, pi 0x40490FDB.
constexpr float kHalfPi = 0x1.921fb6p+0f;
constexpr float kPi = 0x1.921fb6p+1f;

// Which quarter of the XZ plane the target lies in once it is on that plane; each is turned into
// quadrant 1 (x >= 0, z >= 0) by a quarter turn about Y and turned back afterwards.
enum class Quadrant
{
    First,  // x >= 0, z >= 0; also whenever a coordinate is not a number
    Second, // x < 0, z >= 0
    Third,  // x < 0, z < 0
    Fourth, // x >= 0, z < 0
};

// Negative zero compares equal to zero, and every comparison with not-a-number is false, so a
// not-a-number coordinate falls through to the first quadrant.
Quadrant QuadrantOf(const D3DXVECTOR3& _point)
{
    if (_point.x < 0.0f && _point.z >= 0.0f)
    {
        return Quadrant::Second;
    }
    if (_point.x < 0.0f && _point.z < 0.0f)
    {
        return Quadrant::Third;
    }
    if (_point.x >= 0.0f && _point.z < 0.0f)
    {
        return Quadrant::Fourth;
    }
    return Quadrant::First;
}

// The Y rotation that carries the quadrant onto the first; its undo is the negated angle.
float QuadrantTurn(Quadrant _quadrant)
{
    switch (_quadrant)
    {
    case Quadrant::Second:
        return kHalfPi;
    case Quadrant::Third:
        return kPi;
    case Quadrant::Fourth:
        return -kHalfPi;
    case Quadrant::First:
        break;
    }
    return 0.0f;
}

// The sphere that marks each point: radius 0.05, six slices and six stacks, centred on the
// origin of its own space.
constexpr float kSphereRadius = 0.05f;
constexpr UINT kSphereSlices = 6;
constexpr UINT kSphereStacks = 6;

// The links are drawn in opaque white: every channel 255, which the colour conversion clamps.
const D3DXCOLOR kLinkColor(255.0f, 255.0f, 255.0f, 255.0f);

// The renderer's device, borrowed without a reference; none when the engine has no renderer yet
// or the renderer has no device.
IDirect3DDevice9* RendererDevice()
{
    const cEngine* const engine = cEngine::GetInstance();
    return engine->m_renderer != nullptr ? engine->m_renderer->m_D3DDevice : nullptr;
}

// One sphere at the point: the world transform moves the mesh there, then its one subset is
// drawn under the frame's render states (wireframe, counter-clockwise faces culled, unlit).
// Without a device or a mesh there is nothing to draw it with.
void DrawSphereAt(IDirect3DDevice9* _device, ID3DXMesh* _mesh, const D3DXVECTOR3& _point)
{
    if (_device == nullptr || _mesh == nullptr)
    {
        return;
    }
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, _point.x, _point.y, _point.z);
    _device->SetTransform(D3DTS_WORLD, &world);
    _mesh->DrawSubset(0);
}
} // namespace

// The geometry needs nothing else; the drawing resources come from the engine's renderer: the
// device is taken first and the sphere mesh is made on it last. Without a device (no engine
// started, or no device could be created) the chain has no mesh and draws only its lines.
cChain::cChain(float _length1, float _length2)
    : m_link1(_length1, m_start, m_joint), m_link2(_length2, m_joint, m_end), m_start(0.0f, 0.0f, 0.0f),
      m_joint(_length1, 0.0f, 0.0f), m_end(_length1 + _length2, 0.0f, 0.0f), m_target(0.5f, 0.0f, 0.5f),
      m_sphereMesh(nullptr), m_device(nullptr)
{
    m_device = RendererDevice();
    if (m_device != nullptr)
    {
        D3DXCreateSphere(m_device, kSphereRadius, kSphereSlices, kSphereStacks, &m_sphereMesh, NULL);
    }
}

// The mesh holds its own reference on the device, so releasing it after the renderer has given
// up the device, as at shutdown, is in order. The device itself is borrowed and not released.
cChain::~cChain()
{
    if (m_sphereMesh != nullptr)
    {
        m_sphereMesh->Release();
        m_sphereMesh = nullptr;
    }
}

// The target, taken relative to the start, is turned about Z onto the XZ plane and about Y into
// the quadrant x >= 0, z >= 0. There the law of cosines gives the elbow angle theta2 and the
// shoulder angle theta1; the links are built in that plane, and every turn is undone on the
// target, the joint and the end alike before the start is added back. No reach test is made: an
// unreachable target makes acos or the division not-a-number, which spreads into the joint and
// the end; every angle applied to the target stays finite, so the target survives.
cChainSolution cChain::ComputeSolution() const
{
    const float length1 = m_link1.m_length;
    const float length2 = m_link2.m_length;
    D3DXMATRIX rotation;
    cChainSolution solution;
    D3DXVECTOR3& target = solution.m_target;
    D3DXVECTOR3& joint = solution.m_joint;
    D3DXVECTOR3& end = solution.m_end;

    target = m_target - m_start;

    // First angle: the elevation of the target's XY projection, measured from the X axis.
    const float dx = target.x;
    const float dy = target.y;
    float phi = kHalfPi;
    if (dx > 0.0f || dx < 0.0f)
    {
        const D3DXVECTOR3 yAxis(0.0f, 1.0f, 0.0f);
        D3DXVECTOR3 direction(dx, dy, 0.0f);
        D3DXVec3Normalize(&direction, &direction);
        const float elevation = AsinF(D3DXVec3Dot(&direction, &yAxis));
        phi = dx > 0.0f ? elevation : -elevation;
    }

    D3DXMatrixRotationZ(&rotation, -phi);
    D3DXVec3TransformCoord(&target, &target, &rotation);

    const Quadrant quadrant = QuadrantOf(target);
    const float quadrantTurn = QuadrantTurn(quadrant);
    if (quadrant != Quadrant::First)
    {
        D3DXMatrixRotationY(&rotation, quadrantTurn);
        D3DXVec3TransformCoord(&target, &target, &rotation);
    }

    // Elbow angle from the law of cosines, then the shoulder angle.
    const float x = target.x;
    const float z = target.z;
    const double distanceSquared = static_cast<double>(x) * x + static_cast<double>(z) * z;
    // Both quotients can lie beyond float range (lengths of 1e-30 give an elbow cosine near 2.5e59):
    // they narrow to an infinity, which acos and asin turn into not-a-number.
    const float elbowCosine = NarrowToFloat(
        ((distanceSquared - static_cast<double>(length1) * length1) - static_cast<double>(length2) * length2) /
        ((static_cast<double>(length1) + length1) * length2));
    const float theta2 = AcosF(elbowCosine);
    const float cosTheta2 = CosF(theta2);
    const float sinTheta2 = SinF(theta2);
    const double partial = (static_cast<double>(cosTheta2) * length2 + length1) * z;
    const float shoulderSine =
        NarrowToFloat((partial - (static_cast<double>(length2) * x) * sinTheta2) / distanceSquared);
    const float theta1 = AsinF(shoulderSine);

    // The links in the plane: a turn by -theta about Y carries (L, 0, 0) to (L cos theta, 0, L sin theta).
    joint = D3DXVECTOR3(length1, 0.0f, 0.0f);
    end = D3DXVECTOR3(length2, 0.0f, 0.0f);
    D3DXMatrixRotationY(&rotation, -theta1);
    D3DXVec3TransformCoord(&joint, &joint, &rotation);
    D3DXVec3TransformCoord(&end, &end, &rotation);
    D3DXMatrixRotationY(&rotation, -theta2);
    D3DXVec3TransformCoord(&end, &end, &rotation);
    end += joint;

    // Undo the turns in reverse order, on the target, the joint and the end alike.
    if (quadrant != Quadrant::First)
    {
        D3DXMatrixRotationY(&rotation, -quadrantTurn);
        D3DXVec3TransformCoord(&target, &target, &rotation);
        D3DXVec3TransformCoord(&joint, &joint, &rotation);
        D3DXVec3TransformCoord(&end, &end, &rotation);
    }
    D3DXMatrixRotationZ(&rotation, phi);
    D3DXVec3TransformCoord(&target, &target, &rotation);
    D3DXVec3TransformCoord(&joint, &joint, &rotation);
    D3DXVec3TransformCoord(&end, &end, &rotation);

    target = m_start + target;
    joint = m_start + joint;
    end = m_start + end;

    solution.m_phi = phi;
    solution.m_theta1 = theta1;
    solution.m_theta2 = theta2;
    return solution;
}

// Each value goes to the formatter widened from its float; a first angle taken without an arcsine
// prints as pi/2 widened, 1.5707963705062866.
void cChain::TraceSolution(const D3DXVECTOR3& _start, const cChainSolution& _solution)
{
    printf("First rotation angle onto XZ plane: %f\n", static_cast<double>(_solution.m_phi));
    printf("Rotation of first link along Y axis: %f\n", static_cast<double>(_solution.m_theta1));
    printf("Rotation of second link from first along Y axis: %f\n", static_cast<double>(_solution.m_theta2));
    printf("Position of Link 1 Start: (%f, %f, %f)\n", static_cast<double>(_start.x), static_cast<double>(_start.y),
           static_cast<double>(_start.z));
    printf("Position of Link 1 End and Link 2 Start: (%f, %f, %f)\n", static_cast<double>(_solution.m_joint.x),
           static_cast<double>(_solution.m_joint.y), static_cast<double>(_solution.m_joint.z));
    printf("Position of Link 2 End: (%f, %f, %f)\n", static_cast<double>(_solution.m_end.x),
           static_cast<double>(_solution.m_end.y), static_cast<double>(_solution.m_end.z));
}

// Nothing is written between the computation and the trace, so the six lines come out as if each
// were written the moment its value is known.
void cChain::Solve()
{
    const cChainSolution solution = ComputeSolution();
    m_target = solution.m_target;
    m_joint = solution.m_joint;
    m_end = solution.m_end;
    TraceSolution(m_start, solution);
}

// Spheres at the start, the joint and the end, the two links as white lines, then the sphere at
// the target. A point that is not a number (left by an unreachable solve) draws nothing, neither
// its sphere nor a line to or from it.
void cChain::Draw()
{
    DrawSphereAt(m_device, m_sphereMesh, m_start);
    DrawSphereAt(m_device, m_sphereMesh, m_joint);
    DrawSphereAt(m_device, m_sphereMesh, m_end);

    cGraphicsRenderer* const renderer = cEngine::GetInstance()->m_renderer;
    if (renderer != nullptr)
    {
        renderer->DrawLine(m_start, m_joint, kLinkColor);
        renderer->DrawLine(m_joint, m_end, kLinkColor);
    }

    DrawSphereAt(m_device, m_sphereMesh, m_target);
}
