// Reading back a whole file that a program, a backend or a console wrote.
#pragma once

#include <string>

namespace test_support
{
// The whole content of the file at `path`, byte for byte; empty when it cannot be opened.
std::string ReadTextFile(const std::string& path);
} // namespace test_support
