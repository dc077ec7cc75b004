// A strict JSON reader (Json.h): recursive descent over the whole text.
#include "Json.h"

#include <cstdlib>

namespace test_support
{
namespace
{
const Json& NullValue()
{
    static const Json null;
    return null;
}

class Reader
{
public:
    explicit Reader(const std::string& text) : m_text(text) {}

    bool Whole(Json& out, std::string& error)
    {
        if (!Value(out, 0) || (SkipSpace(), m_at != m_text.size()))
        {
            error = "not JSON at byte " + std::to_string(m_at);
            return false;
        }
        return true;
    }

private:
    static constexpr int kDeepest = 64;

    void SkipSpace()
    {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' || m_text[m_at] == '\t'))
        {
            ++m_at;
        }
    }

    bool Take(char c)
    {
        SkipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c)
        {
            ++m_at;
            return true;
        }
        return false;
    }

    bool Word(const char* word)
    {
        const std::string expected = word;
        if (m_text.compare(m_at, expected.size(), expected) != 0)
        {
            return false;
        }
        m_at += expected.size();
        return true;
    }

    bool Value(Json& out, int depth)
    {
        SkipSpace();
        if (m_at >= m_text.size() || depth > kDeepest)
        {
            return false;
        }
        const char c = m_text[m_at];
        if (c == '{')
        {
            return Object(out, depth);
        }
        if (c == '[')
        {
            return Array(out, depth);
        }
        if (c == '"')
        {
            out.kind = Json::Kind::String;
            return String(out.string);
        }
        if (c == 't' || c == 'f')
        {
            out.kind = Json::Kind::Boolean;
            out.boolean = c == 't';
            return Word(c == 't' ? "true" : "false");
        }
        if (c == 'n')
        {
            out.kind = Json::Kind::Null;
            return Word("null");
        }
        return Number(out);
    }

    bool Number(Json& out)
    {
        const size_t start = m_at;
        if (m_at < m_text.size() && m_text[m_at] == '-')
        {
            ++m_at;
        }
        const size_t digits = m_at;
        while (m_at < m_text.size() &&
               ((m_text[m_at] >= '0' && m_text[m_at] <= '9') || m_text[m_at] == '.' || m_text[m_at] == 'e' ||
                m_text[m_at] == 'E' || m_text[m_at] == '+' || m_text[m_at] == '-'))
        {
            ++m_at;
        }
        if (m_at == digits || m_text[digits] < '0' || m_text[digits] > '9')
        {
            return false;
        }
        const std::string number = m_text.substr(start, m_at - start);
        char* end = nullptr;
        out.kind = Json::Kind::Number;
        out.number = std::strtod(number.c_str(), &end);
        return end == number.c_str() + number.size();
    }

    bool String(std::string& out)
    {
        ++m_at; // the opening quote
        while (m_at < m_text.size())
        {
            const unsigned char c = static_cast<unsigned char>(m_text[m_at++]);
            if (c == '"')
            {
                return true;
            }
            if (c < 0x20)
            {
                return false; // control characters must be escaped
            }
            if (c != '\\')
            {
                out += static_cast<char>(c);
                continue;
            }
            if (m_at >= m_text.size())
            {
                return false;
            }
            const char escape = m_text[m_at++];
            switch (escape)
            {
            case '"':
            case '\\':
            case '/':
                out += escape;
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u':
            {
                if (m_at + 4 > m_text.size())
                {
                    return false;
                }
                const std::string hex = m_text.substr(m_at, 4);
                char* end = nullptr;
                const unsigned long code = std::strtoul(hex.c_str(), &end, 16);
                if (end != hex.c_str() + 4 || code >= 0x80)
                {
                    return false; // the texts under test are 8-bit: only ASCII is escaped in them
                }
                m_at += 4;
                out += static_cast<char>(code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    bool Array(Json& out, int depth)
    {
        ++m_at;
        out.kind = Json::Kind::Array;
        if (Take(']'))
        {
            return true;
        }
        do
        {
            out.items.emplace_back();
            if (!Value(out.items.back(), depth + 1))
            {
                return false;
            }
        } while (Take(','));
        return Take(']');
    }

    bool Object(Json& out, int depth)
    {
        ++m_at;
        out.kind = Json::Kind::Object;
        if (Take('}'))
        {
            return true;
        }
        do
        {
            SkipSpace();
            std::string name;
            if (m_at >= m_text.size() || m_text[m_at] != '"' || !String(name) || !Take(':') ||
                out.members.count(name) != 0)
            {
                return false;
            }
            if (!Value(out.members[name], depth + 1))
            {
                return false;
            }
        } while (Take(','));
        return Take('}');
    }

    const std::string& m_text;
    size_t m_at = 0;
};
} // namespace

const Json& Json::operator[](const std::string& name) const
{
    const auto found = kind == Kind::Object ? members.find(name) : members.end();
    return found != members.end() ? found->second : NullValue();
}

const Json& Json::operator[](size_t index) const
{
    return kind == Kind::Array && index < items.size() ? items[index] : NullValue();
}

bool Json::Parse(const std::string& text, Json& out, std::string& error)
{
    out = Json();
    return Reader(text).Whole(out, error);
}
} // namespace test_support
