// A JSON reader for tests that check what the program writes as JSON by its meaning (members,
// values, strings decoded) rather than by its bytes. Strict: a text that is not one whole JSON
// value, or that has a member twice, does not parse. Strings stay in the bytes they were written
// in; a \u escape stands for an ASCII character (the 8-bit texts under test escape nothing else),
// and any other does not parse.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_support
{
struct Json
{
    enum class Kind
    {
        Null,
        Boolean,
        Number,
        String,
        Array,
        Object
    };

    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> items;             // an array's
    std::map<std::string, Json> members; // an object's

    // The member of that name, or a null value when there is none (or this is no object).
    const Json& operator[](const std::string& name) const;
    // The item at index, or a null value when there is none (or this is no array).
    const Json& operator[](size_t index) const;
    bool Has(const std::string& name) const { return kind == Kind::Object && members.count(name) != 0; }

    // The value text holds, or false with the place of the first fault in error.
    static bool Parse(const std::string& text, Json& out, std::string& error);
};
} // namespace test_support
