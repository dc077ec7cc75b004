#pragma once

#include "Platform.h"
#include "cLink.h"

// What one solve of the chain finds: the three angles its trace reports and the points it places.
// A target out of reach leaves the joint and the end not-a-number, and with them each angle that
// could not be found.
struct cChainSolution
{
    float m_phi;          // first rotation, about Z, that brings the target onto the XZ plane
    float m_theta1;       // rotation of the first link about Y, in that plane
    float m_theta2;       // rotation of the second link from the first about Y: the elbow angle
    D3DXVECTOR3 m_joint;  // end of link 1 and start of link 2
    D3DXVECTOR3 m_end;    // end of link 2: on the target when it is in reach
    D3DXVECTOR3 m_target; // the target after the round trip of turns: equal to it up to rounding
};

// The two-link chain: link 1 from m_start to m_joint, link 2 from m_joint to m_end, and the
// target that Solve brings m_end onto. Exactly one chain exists at a time; it is created on the
// free store and never copied or moved, because its links refer into its own storage.
//
// Construction takes the renderer's device from the engine (borrowed), stores the lengths
// unchecked, places the points (start at the origin, joint and end straight along +X, target at
// (0.5, 0, 0.5)) and creates the sphere mesh that marks the points. Destruction releases the mesh.
class cChain
{
public:
    cChain(float _length1, float _length2);
    ~cChain();
    cChain(const cChain&) = delete;
    cChain& operator=(const cChain&) = delete;

    // Closed-form solve: places m_joint and m_end so that m_end lies on m_target (and m_target
    // where its round trip of turns leaves it), then writes the six trace lines of the solution to
    // standard output. An unreachable target leaves the joint and the end not-a-number.
    void Solve();

    // The computation of Solve without its effects: what Solve stores and traces, for the chain's
    // lengths, start and target as they are now.
    cChainSolution ComputeSolution() const;

    // The six trace lines of a solution, in order: the three angles, then the start, the joint
    // and the end, each value with six decimals.
    static void TraceSolution(const D3DXVECTOR3& _start, const cChainSolution& _solution);

    // Draws a sphere at the start, the joint and the end, the two links as white lines, and a
    // sphere at the target, inside the scene the engine has begun.
    void Draw();

    cLink m_link1;              // length L1, from m_start to m_joint
    cLink m_link2;              // length L2, from m_joint to m_end
    D3DXVECTOR3 m_start;        // start point of link 1; moved by the frame update's keys
    D3DXVECTOR3 m_joint;        // end of link 1 and start of link 2; written only by Solve
    D3DXVECTOR3 m_end;          // end of link 2; written only by Solve
    D3DXVECTOR3 m_target;       // target point; moved by the frame update's keys
    ID3DXMesh* m_sphereMesh;    // owned; null when it could not be created
    IDirect3DDevice9* m_device; // borrowed from the renderer; never released here
};
