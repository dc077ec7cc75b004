// The chain: its construction and destruction, and the solve, checked against the worked examples
// and by properties (the end on the target, links of their lengths, the target surviving), with
// the text of its trace.
#include "cChain.h"

#include "CaptureStdout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Whether a value is the one that prints as _printed with six decimals: within half a unit of the
// last decimal and with the sign it prints with. A "±" (UTF-8) before a zero lets it have either
// sign; "NAN" stands for not-a-number.
::testing::AssertionResult PrintsAs(float _value, std::string _printed)
{
    const bool eitherSign = _printed.compare(0, 2, "\xC2\xB1") == 0;
    if (eitherSign)
    {
        _printed.erase(0, 2);
    }
    const bool expected =
        _printed == "NAN" ? std::isnan(_value)
                          : std::fabs(static_cast<double>(_value) - std::strtod(_printed.c_str(), nullptr)) <= 5e-7 &&
                                (eitherSign || std::signbit(_value) == (_printed[0] == '-'));
    if (expected)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << _value << " does not print as " << _printed;
}

// The same for a point written "x, y, z".
::testing::AssertionResult PrintsAs(const D3DXVECTOR3& _point, const std::string& _printed)
{
    std::istringstream components(_printed);
    std::string component;
    for (int i = 0; i < 3; ++i)
    {
        std::getline(components >> std::ws, component, ',');
        const ::testing::AssertionResult result = PrintsAs((&_point.x)[i], component);
        if (!result)
        {
            return ::testing::AssertionFailure() << "component " << i << ": " << result.message();
        }
    }
    return ::testing::AssertionSuccess();
}

std::unique_ptr<cChain> MakeChain(float _length1, float _length2, D3DXVECTOR3 _start, D3DXVECTOR3 _target)
{
    auto chain = std::make_unique<cChain>(_length1, _length2);
    chain->m_start = _start;
    chain->m_target = _target;
    return chain;
}

cChainSolution SolutionFor(float _length1, float _length2, D3DXVECTOR3 _start, D3DXVECTOR3 _target)
{
    return MakeChain(_length1, _length2, _start, _target)->ComputeSolution();
}

bool IsNaNPoint(const D3DXVECTOR3& _point)
{
    return std::isnan(_point.x) && std::isnan(_point.y) && std::isnan(_point.z);
}

// The solution of a target out of reach: both angles and both placed points not-a-number.
void ExpectNoSolution(const cChainSolution& _solution)
{
    EXPECT_TRUE(std::isnan(_solution.m_theta1));
    EXPECT_TRUE(std::isnan(_solution.m_theta2));
    EXPECT_TRUE(IsNaNPoint(_solution.m_joint));
    EXPECT_TRUE(IsNaNPoint(_solution.m_end));
}

// Equal up to a few roundings of single precision, relative to the size of what was added and
// subtracted on the way.
::testing::AssertionResult NearlyEqual(const D3DXVECTOR3& _actual, const D3DXVECTOR3& _expected, float _scale)
{
    const float tolerance = 8.0f * FLT_EPSILON * std::max(1.0f, _scale);
    for (int i = 0; i < 3; ++i)
    {
        const float a = (&_actual.x)[i];
        const float e = (&_expected.x)[i];
        if (!(std::fabs(a - e) <= tolerance))
        {
            return ::testing::AssertionFailure() << "component " << i << ": " << a << " instead of " << e;
        }
    }
    return ::testing::AssertionSuccess();
}

// --- Construction --------------------------------------------------------------------------------

TEST(ChainConstruction, PlacesThePointsStraightAlongX)
{
    cChain chain(1.0f, 1.0f);
    EXPECT_EQ(chain.m_start, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(chain.m_joint, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(chain.m_end, D3DXVECTOR3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(chain.m_target, D3DXVECTOR3(0.5f, 0.0f, 0.5f));
    EXPECT_EQ(chain.m_link1.m_length, 1.0f);
    EXPECT_EQ(chain.m_link2.m_length, 1.0f);
    EXPECT_EQ(chain.m_sphereMesh, nullptr);
}

TEST(ChainConstruction, LengthsAreStoredUncheckedAndTheEndIsTheirFloatSum)
{
    struct Case
    {
        float length1, length2, endX;
    };
    const Case cases[] = {
        {-1.0f, 1.0f, 0.0f},   {0.0f, 0.0f, 0.0f},
        {1e8f, 1.0f, 1e8f},                        // 100000001 is not a float: the sum rounds back to 1e8
        {3.0f, -0.25f, 2.75f}, {2.0f, 0.5f, 2.5f}, // a New Chain of 2 and 0.5
    };
    for (const Case& c : cases)
    {
        cChain chain(c.length1, c.length2);
        EXPECT_EQ(chain.m_link1.m_length, c.length1);
        EXPECT_EQ(chain.m_link2.m_length, c.length2);
        EXPECT_EQ(chain.m_joint, D3DXVECTOR3(c.length1, 0.0f, 0.0f));
        EXPECT_EQ(chain.m_end, D3DXVECTOR3(c.endX, 0.0f, 0.0f));
    }
}

// A mesh that counts its releases.
class CountingMesh : public ID3DXMesh
{
public:
    STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override
    {
        ++releases;
        return 0;
    }
    STDMETHOD(DrawSubset)(DWORD) override { return S_OK; }
    STDMETHOD_(DWORD, GetNumFaces)() override { return 0; }
    STDMETHOD_(DWORD, GetNumVertices)() override { return 0; }
    STDMETHOD(GetDevice)(LPDIRECT3DDEVICE9*) override { return E_NOTIMPL; }
    int releases = 0;
};

TEST(ChainDestruction, ReleasesTheSphereMeshOnce)
{
    CountingMesh mesh;
    auto chain = std::make_unique<cChain>(1.0f, 1.0f);
    chain->m_sphereMesh = &mesh;
    chain.reset();
    EXPECT_EQ(mesh.releases, 1);
}

// --- Solve: the worked examples ----------------------------------------------------------------

struct WorkedExample
{
    const char* what;
    float length1, length2;
    D3DXVECTOR3 target;
    const char *phi, *theta1, *theta2, *joint, *end;
};

TEST(ChainSolve, WorkedExamples)
{
    // A coordinate written with a leading "±" is zero up to rounding and may print with either sign.
    // clang-format off
    const WorkedExample examples[] = {
        {"quadrant 1, the constructed chain", 1, 1, {0.5f, 0, 0.5f},
         "0.000000", "-0.424031", "2.418858", "0.911438, 0.000000, -0.411438", "0.500000, 0.000000, 0.500000"},
        {"quadrant 2", 1, 1, {-0.5f, 0, 0.5f},
         "-0.000000", "-0.424031", "2.418858", "0.411438, 0.000000, 0.911438", "-0.500000, 0.000000, 0.500000"},
        {"quadrant 3", 1, 1, {-0.5f, 0.5f, -0.5f},
         "-0.785398", "-0.507484", "2.245928", "-0.617990, 0.617990, 0.485980", "-0.500000, 0.500000, -0.500000"},
        {"quadrant 4", 1, 1, {0.5f, 0.5f, -0.5f},
         "0.785398", "-0.167647", "2.245928", "-0.117990, -0.117990, -0.985980", "0.500000, 0.500000, -0.500000"},
        {"dx = 0, above the XZ plane", 1, 1, {0, 0.5f, 0.5f},
         "1.570796", "-0.424031", "2.418858", "±0.000000, 0.911438, -0.411438", "±0.000000, 0.500000, 0.500000"},
        {"dx = 0, on the Z axis", 1, 1, {0, 0, 1.5f},
         "1.570796", "0.848062", "1.445469", "±0.000000, 0.661438, 0.750000", "±0.000000, ±0.000000, 1.500000"},
        {"full reach", 1, 1, {2, 0, 0},
         "0.000000", "0.000000", "0.000000", "1.000000, 0.000000, 0.000000", "2.000000, 0.000000, 0.000000"},
        {"negative first length", -1, 1, {0.5f, 0, 0.5f},
         "0.000000", "-1.146765", "0.722734", "-0.411438, 0.000000, 0.911438", "0.500000, 0.000000, 0.500000"},
    };
    // clang-format on
    for (const WorkedExample& example : examples)
    {
        SCOPED_TRACE(example.what);
        const cChainSolution solution = SolutionFor(example.length1, example.length2, {0, 0, 0}, example.target);
        EXPECT_TRUE(PrintsAs(solution.m_phi, example.phi));
        EXPECT_TRUE(PrintsAs(solution.m_theta1, example.theta1));
        EXPECT_TRUE(PrintsAs(solution.m_theta2, example.theta2));
        EXPECT_TRUE(PrintsAs(solution.m_joint, example.joint));
        EXPECT_TRUE(PrintsAs(solution.m_end, example.end));
    }
}

TEST(ChainSolve, StartAwayFromTheOriginIsAddedBack)
{
    auto chain = MakeChain(1, 1, {1, 0, 0}, {1.5f, 0, 0.5f});
    const cChainSolution solution = chain->ComputeSolution();
    EXPECT_TRUE(PrintsAs(solution.m_phi, "0.000000"));
    EXPECT_TRUE(PrintsAs(solution.m_theta1, "-0.424031"));
    EXPECT_TRUE(PrintsAs(solution.m_theta2, "2.418858"));
    EXPECT_TRUE(PrintsAs(solution.m_joint, "1.911438, 0.000000, -0.411438"));
    EXPECT_TRUE(PrintsAs(solution.m_end, "1.500000, 0.000000, 0.500000"));
    EXPECT_EQ(chain->m_start, D3DXVECTOR3(1, 0, 0)) << "the start point is not moved";
}

TEST(ChainSolve, TargetAlongMinusXGivesNegativeZeroFirstAngle)
{
    const cChainSolution solution = SolutionFor(1, 1, {0, 0, 0}, {-1.5f, 0, 0});
    EXPECT_EQ(solution.m_phi, 0.0f);
    EXPECT_TRUE(std::signbit(solution.m_phi)) << "the negation of asin(0)";
    EXPECT_TRUE(NearlyEqual(solution.m_end, {-1.5f, 0, 0}, 2.0f));
}

// A zero dx, or a not-a-number one (from the target or the start), is neither above nor below
// zero: the first angle is pi/2 in single precision, whatever dy is.
TEST(ChainSolve, ZeroOrNotANumberDxGivesHalfPiWhateverDy)
{
    const float halfPi = 1.57079637f; // 0x3FC90FDB
    struct Case
    {
        D3DXVECTOR3 start, target;
    };
    std::vector<Case> cases = {
        {{0, 0, 0}, {kNaN, 0.5f, 0.5f}}, {{0, 0, 0}, {kNaN, -0.5f, 0.5f}}, {{0, 0, 0}, {kNaN, kNaN, kNaN}},
        {{kNaN, 0, 0}, {0.5f, 0.5f, 0}}, {{kNaN, 0, 0}, {-0.5f, 0, 0.5f}},
    };
    for (float dy : {0.5f, -0.5f, 0.0f, 3.0f, -1e-30f, kNaN})
    {
        for (float x : {0.0f, -0.0f})
        {
            cases.push_back({{0, 0, 0}, {x, dy, 0.5f}});
        }
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "start x " << c.start.x << ", target " << c.target.x << ", " << c.target.y
                                        << ", " << c.target.z);
        EXPECT_EQ(SolutionFor(1, 1, c.start, c.target).m_phi, halfPi);
    }
}

TEST(ChainSolve, ZeroDxBelowTheXZPlaneReachesTheTarget)
{
    const cChainSolution solution = SolutionFor(1, 1, {0, 0, 0}, {0, -0.5f, 0.5f});
    EXPECT_TRUE(NearlyEqual(solution.m_end, {0, -0.5f, 0.5f}, 2.0f));
    EXPECT_NEAR(D3DXVec3Length(&solution.m_joint), 1.0f, 1e-6f);
}

TEST(ChainSolve, UnreachableTargetsLeaveJointAndEndNotANumber)
{
    struct Case
    {
        const char* what;
        float length1, length2;
        D3DXVECTOR3 target;
    };
    const Case cases[] = {
        {"beyond reach: k = 3.5", 1, 1, {3, 0, 0}},
        {"inside the inner radius: k = -1.125", 2, 1, {0.5f, 0, 0.5f}},
        {"beyond reach in quadrant 3", 1, 1, {-2, 1, -2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectNoSolution(SolutionFor(c.length1, c.length2, {0, 0, 0}, c.target));
    }
}

TEST(ChainSolve, TargetOnTheStartGivesStraightElbowButNoShoulder)
{
    const cChainSolution solution = SolutionFor(1, 1, {0.25f, -1, 2}, {0.25f, -1, 2});
    EXPECT_TRUE(PrintsAs(solution.m_phi, "1.570796"));
    EXPECT_TRUE(PrintsAs(solution.m_theta2, "3.141593"));
    EXPECT_TRUE(std::isnan(solution.m_theta1));
    EXPECT_TRUE(IsNaNPoint(solution.m_joint));
    EXPECT_TRUE(IsNaNPoint(solution.m_end));
}

TEST(ChainSolve, ZeroLengthNeverSolves)
{
    const float lengths[][2] = {{0, 1}, {1, 0}, {0, 0}};
    const D3DXVECTOR3 targets[] = {{0.5f, 0, 0.5f}, {1, 0, 0}, {0, 0, 0}, {-0.3f, 0.2f, -0.1f}};
    for (const auto& pair : lengths)
    {
        for (const D3DXVECTOR3& target : targets)
        {
            SCOPED_TRACE(testing::Message() << "lengths " << pair[0] << ", " << pair[1] << " target " << target.x
                                            << ", " << target.y << ", " << target.z);
            const cChainSolution solution = SolutionFor(pair[0], pair[1], {0, 0, 0}, target);
            EXPECT_TRUE(IsNaNPoint(solution.m_joint));
            EXPECT_TRUE(IsNaNPoint(solution.m_end));
        }
    }
}

// The target is transformed in place and back; it is never copied and restored, so it comes back
// equal up to rounding, also when the solve fails, solve after solve.
TEST(ChainSolve, TargetSurvivesEverySolve)
{
    struct Case
    {
        float length1, length2;
        D3DXVECTOR3 start, target;
    };
    const Case cases[] = {
        {1, 1, {0, 0, 0}, {0.5f, 0, 0.5f}},
        {1, 1, {0, 0, 0}, {-0.5f, 0, 0.5f}},
        {1, 1, {0, 0, 0}, {-0.5f, 0.5f, -0.5f}},
        {1, 1, {0, 0, 0}, {0.5f, 0.5f, -0.5f}},
        {1, 1, {0, 0, 0}, {0, 0.5f, 0.5f}},
        {1, 1, {0, 0, 0}, {0, 0, 1.5f}},
        {1, 1, {0.3f, -0.7f, 1.1f}, {2, 2, -2}},
        {2, 1, {0, 0, 0}, {0.5f, 0, 0.5f}},
        {0, 1, {0, 0, 0}, {0.5f, 0, 0.5f}},
        {1, 1, {1, 2, 3}, {1, 2, 3}},
        {1, 1, {0, 0, 0}, {3, 0, 0}},
        {-1, 1, {0, 0, 0}, {0.5f, 0, 0.5f}},
        {1e6f, 1e6f, {5, 5, 5}, {1e5f, -3e5f, 2e5f}},
    };
    for (const Case& c : cases)
    {
        auto chain = MakeChain(c.length1, c.length2, c.start, c.target);
        for (int solve = 0; solve < 3; ++solve)
        {
            chain->m_target = chain->ComputeSolution().m_target;
            const float scale = std::fabs(c.start.x) + std::fabs(c.start.y) + std::fabs(c.start.z) +
                                std::fabs(c.target.x) + std::fabs(c.target.y) + std::fabs(c.target.z);
            EXPECT_TRUE(NearlyEqual(chain->m_target, c.target, scale))
                << "target " << c.target.x << ", " << c.target.y << ", " << c.target.z << " after solve " << solve;
        }
    }
}

// Whatever is reachable is reached: the end on the target and both links of their lengths.
TEST(ChainSolve, ReachableTargetsAreReachedWithLinksOfTheirLengths)
{
    const D3DXVECTOR3 starts[] = {{0, 0, 0}, {0.4f, -0.2f, 0.9f}};
    const D3DXVECTOR3 offsets[] = {{0.7f, 0.3f, 0.2f},   {-0.7f, 0.3f, 0.2f}, {-0.7f, -0.3f, -0.2f},
                                   {0.7f, -0.3f, -0.2f}, {0.1f, 1.2f, 0.3f},  {0.05f, -0.02f, -1.4f}};
    for (const D3DXVECTOR3& start : starts)
    {
        for (const D3DXVECTOR3& offset : offsets)
        {
            SCOPED_TRACE(testing::Message() << "offset " << offset.x << ", " << offset.y << ", " << offset.z);
            const D3DXVECTOR3 target = start + offset;
            const cChainSolution solution = SolutionFor(1.0f, 0.75f, start, target);
            EXPECT_TRUE(NearlyEqual(solution.m_end, target, 64.0f));
            const D3DXVECTOR3 link1 = solution.m_joint - start;
            const D3DXVECTOR3 link2 = solution.m_end - solution.m_joint;
            EXPECT_NEAR(D3DXVec3Length(&link1), 1.0f, 1e-5f);
            EXPECT_NEAR(D3DXVec3Length(&link2), 0.75f, 1e-5f);
        }
    }
}

// Lengths and points that are not finite never stop the solver, and every solution it gives
// prints as six lines, whatever the values.
TEST(ChainSolve, NonFiniteInputIsSolvedAndTracedInSixLines)
{
    const float values[] = {kNaN, kInf, -kInf, FLT_MAX, -FLT_MAX, FLT_MIN / 4};
    int solves = 0;
    for (float value : values)
    {
        const D3DXVECTOR3 points[] = {{value, 0, 0}, {0, value, 0}, {0, 0, value}, {value, value, value}};
        auto check = [&](std::unique_ptr<cChain> chain)
        {
            const cChainSolution solution = chain->ComputeSolution();
            test_support::CaptureStdout capture;
            cChain::TraceSolution(chain->m_start, solution);
            const std::string trace = capture.Take();
            EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 6) << trace;
            EXPECT_EQ(trace.rfind("First rotation angle onto XZ plane: ", 0), 0u);
            EXPECT_NE(trace.find("\nPosition of Link 2 End: ("), std::string::npos);
            ++solves;
        };
        check(MakeChain(value, 1, {0, 0, 0}, {0.5f, 0, 0.5f}));
        check(MakeChain(1, value, {0, 0, 0}, {0.5f, 0, 0.5f}));
        check(MakeChain(value, value, {0, 0, 0}, {0.5f, 0, 0.5f}));
        for (const D3DXVECTOR3& point : points)
        {
            check(MakeChain(1, 1, point, {0.5f, 0, 0.5f}));
            check(MakeChain(1, 1, {0, 0, 0}, point));
            check(MakeChain(value, value, point, point));
        }
    }
    EXPECT_EQ(solves, 6 * 15);
}

// The elbow cosine and the shoulder sine are quotients of doubles that can lie far beyond float
// range. They narrow to an infinity, so the angles and the points are not-a-number as for any
// target out of reach; the out-of-range conversion itself, undefined in C++, is never made, which
// the floating-point overflow flag shows: it stays clear.
TEST(ChainSolve, QuotientsBeyondFloatRangeGiveNotANumberWithoutAnOverflowingConversion)
{
    struct Case
    {
        const char* what;
        float length1, length2;
        D3DXVECTOR3 target;
        const char* theta2;
    };
    const Case cases[] = {
        {"elbow cosine about 2.5e59", 1e-30f, 1e-30f, {0.5f, 0, 0.5f}, "NAN"},
        {"shoulder sine about 4.4e52", 1e30f, 1e30f, {1e-30f, 0, 1e-30f}, "3.141593"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto chain = MakeChain(c.length1, c.length2, {0, 0, 0}, c.target);
        std::feclearexcept(FE_ALL_EXCEPT);
        const cChainSolution solution = chain->ComputeSolution();
        EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW)) << "a quotient was converted to float out of range";
        EXPECT_TRUE(PrintsAs(solution.m_phi, "0.000000"));
        EXPECT_TRUE(std::isnan(solution.m_theta1));
        EXPECT_TRUE(PrintsAs(solution.m_theta2, c.theta2));
        EXPECT_TRUE(IsNaNPoint(solution.m_joint));
        EXPECT_TRUE(IsNaNPoint(solution.m_end));
    }
}

// --- Solve: what it stores and prints ---------------------------------------------------------

// Solve keeps the solution's points (the start stays where it is) and prints the six lines, line
// ends included, and nothing besides.
TEST(ChainSolve, StoresTheSolutionAndPrintsItsSixLines)
{
    auto chain = MakeChain(1, 1, {0, 0, 0}, {0.5f, 0, 0.5f});
    const cChainSolution solution = chain->ComputeSolution();
    test_support::CaptureStdout capture;
    chain->Solve();
    const std::string text = capture.Take();
    EXPECT_EQ(text, "First rotation angle onto XZ plane: 0.000000\n"
                    "Rotation of first link along Y axis: -0.424031\n"
                    "Rotation of second link from first along Y axis: 2.418858\n"
                    "Position of Link 1 Start: (0.000000, 0.000000, 0.000000)\n"
                    "Position of Link 1 End and Link 2 Start: (0.911438, 0.000000, -0.411438)\n"
                    "Position of Link 2 End: (0.500000, 0.000000, 0.500000)\n");
    EXPECT_EQ(chain->m_joint, solution.m_joint);
    EXPECT_EQ(chain->m_end, solution.m_end);
    EXPECT_EQ(chain->m_target, solution.m_target);
    EXPECT_EQ(chain->m_start, D3DXVECTOR3(0, 0, 0));
}

// A second solve starts from the target the first left, and the rounding drift between them stays
// below the printed decimals.
TEST(ChainSolve, SolvingTwicePrintsTheSameLines)
{
    const D3DXVECTOR3 targets[] = {{0.5f, 0, 0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0, 0, 1.5f}, {3, 0, 0}};
    for (const D3DXVECTOR3& target : targets)
    {
        auto chain = MakeChain(1, 1, {0.1f, 0.2f, -0.3f}, target);
        test_support::CaptureStdout first;
        chain->Solve();
        const std::string firstTrace = first.Take();
        test_support::CaptureStdout second;
        chain->Solve();
        EXPECT_EQ(firstTrace, second.Take());
    }
}

// The trace writes each value as the formatter writes a double: a negative zero with its sign,
// not-a-number in the formatter's own form.
TEST(ChainSolve, TraceWritesEachValueWidenedToDouble)
{
    cChainSolution solution{};
    solution.m_phi = -0.0f;
    solution.m_theta1 = kNaN;
    solution.m_theta2 = 1.57079637f;
    solution.m_joint = D3DXVECTOR3(kNaN, kInf, -kInf);
    solution.m_end = D3DXVECTOR3(0.1f, -2.5f, 1e10f);
    test_support::CaptureStdout capture;
    cChain::TraceSolution(D3DXVECTOR3(1, 2, 3), solution);
    char nan[16];
    std::snprintf(nan, sizeof nan, "%f", static_cast<double>(kNaN));
    char inf[16];
    std::snprintf(inf, sizeof inf, "%f", static_cast<double>(kInf));
    EXPECT_EQ(capture.Take(), std::string("First rotation angle onto XZ plane: -0.000000\n") +
                                  "Rotation of first link along Y axis: " + nan + "\n" +
                                  "Rotation of second link from first along Y axis: 1.570796\n" +
                                  "Position of Link 1 Start: (1.000000, 2.000000, 3.000000)\n" +
                                  "Position of Link 1 End and Link 2 Start: (" + nan + ", " + inf + ", -" + inf +
                                  ")\n" + "Position of Link 2 End: (0.100000, -2.500000, 10000000000.000000)\n");
}
} // namespace
