// The rendering tests' shared pieces (RenderingFixture.h).
#include "RenderingFixture.h"

#include "SoftwareDeviceFixture.h"
#include "StartedEngine.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test_support
{
DebugOutputCapture::DebugOutputCapture()
{
    portable::SetDebugOutputSink([this](const std::string& _piece) { m_text += _piece; });
}

DebugOutputCapture::~DebugOutputCapture()
{
    portable::SetDebugOutputSink({});
}

std::vector<std::string> DebugOutputCapture::Lines() const
{
    std::vector<std::string> lines;
    std::istringstream stream(m_text);
    for (std::string line; std::getline(stream, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

::testing::AssertionResult IsTraceLine(const std::string& _line, const std::string& _fileSuffix, int _lineNumber,
                                       const std::string& _message, const std::string& _hrText)
{
    const std::string where = _fileSuffix + "(" + std::to_string(_lineNumber) + "): ";
    const size_t wherePosition = _line.find(where);
    if (wherePosition == std::string::npos || (wherePosition > 0 && _line[wherePosition - 1] != '/'))
    {
        return ::testing::AssertionFailure() << "no \"" << where << "\" at the start of: " << _line;
    }
    const std::string rest = _line.substr(wherePosition + where.size());
    const std::string expected = _message + " hr=" + _hrText;
    if (rest != expected)
    {
        return ::testing::AssertionFailure()
               << "after the place: \"" << rest << "\"\n     expected: \"" << expected << "\"";
    }
    return ::testing::AssertionSuccess();
}

std::string SourceLine(const std::string& _relativePath, int _lineNumber)
{
    std::ifstream file(std::string(QUORVANE_SOURCE_DIR) + "/" + _relativePath);
    std::string line;
    for (int number = 1; number <= _lineNumber; ++number)
    {
        if (!std::getline(file, line))
        {
            return std::string();
        }
    }
    return line;
}

::testing::AssertionResult IsTracedCallLine(const std::string& _relativePath, int _lineNumber, const std::string& _call,
                                            const std::string& _message)
{
    const std::string line = SourceLine(_relativePath, _lineNumber);
    const std::string where = _relativePath + " line " + std::to_string(_lineNumber) + ": " + line;
    const size_t failed = line.find("if (FAILED(hr = ");
    const size_t call = line.find(_call);
    const size_t trace = line.find("DXTrace(__FILE__, __LINE__, hr, \"" + _message + "\", FALSE);");
    if (failed == std::string::npos || call == std::string::npos || trace == std::string::npos)
    {
        return ::testing::AssertionFailure() << "not a traced call of \"" << _call << "\" in " << where;
    }
    if (!(failed < call && call < trace))
    {
        return ::testing::AssertionFailure() << "test, call and trace out of order in " << where;
    }
    return ::testing::AssertionSuccess();
}

ScreenPoint Project(const D3DXVECTOR3& _point, const D3DXMATRIX& _view, const D3DXMATRIX& _projection)
{
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &_view, &_projection);
    const float x = _point.x * viewProjection._11 + _point.y * viewProjection._21 + _point.z * viewProjection._31 +
                    viewProjection._41;
    const float y = _point.x * viewProjection._12 + _point.y * viewProjection._22 + _point.z * viewProjection._32 +
                    viewProjection._42;
    const float w = _point.x * viewProjection._14 + _point.y * viewProjection._24 + _point.z * viewProjection._34 +
                    viewProjection._44;
    return ScreenPoint{(x / w + 1.0f) * 0.5f * 1024.0f, (1.0f - y / w) * 0.5f * 768.0f};
}

void EngineTest::SetUp()
{
    portable::faults::Reset();
}

void EngineTest::TearDown()
{
    delete m_engine;
    m_engine = nullptr;
    delete m_chain;
    m_chain = nullptr;
    portable::faults::Reset();
}

void EngineTest::StartEngine()
{
    m_engine = cEngine::GetInstance();
    ASSERT_TRUE(harness::StartEngine(*m_engine, FakeWindow()));
}

void EngineTest::CreateChain(float _length1, float _length2)
{
    delete m_chain;
    m_chain = harness::GiveEngineAChain(*m_engine, _length1, _length2);
}

void EngineTest::StartLikeTheApplication()
{
    StartEngine();
    CreateChain();
}

void EngineTest::RenderControlsFrame()
{
    harness::QueueControlsText(*m_engine);
    m_engine->RenderFrame();
}

uint32_t EngineTest::Pixel(int _x, int _y) const
{
    const portable::Image32& frame = m_presenter.LastFrame();
    if (_x < 0 || _y < 0 || _x >= frame.width || _y >= frame.height)
    {
        return 0;
    }
    return frame.At(_x, _y) | 0xFF000000u;
}

int EngineTest::CountNear(float _x, float _y, int _radius, uint32_t _color) const
{
    const int cx = static_cast<int>(std::lround(_x));
    const int cy = static_cast<int>(std::lround(_y));
    int count = 0;
    for (int y = cy - _radius; y <= cy + _radius; ++y)
    {
        for (int x = cx - _radius; x <= cx + _radius; ++x)
        {
            count += Pixel(x, y) == _color ? 1 : 0;
        }
    }
    return count;
}

ScreenPoint EngineTest::ProjectNow(const D3DXVECTOR3& _point) const
{
    return Project(_point, m_engine->m_renderer->m_viewMatrix, m_engine->m_renderer->m_projectionMatrix);
}

std::string EngineTest::SaveFrame(const std::string& _name) const
{
    std::filesystem::create_directories(QUORVANE_TEST_OUTPUT_DIR);
    const std::string path = std::string(QUORVANE_TEST_OUTPUT_DIR) + "/" + _name + ".png";
    std::string error;
    EXPECT_TRUE(m_presenter.WriteLastFrame(path, &error)) << error;
    return path;
}
} // namespace test_support
