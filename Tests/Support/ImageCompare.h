// Comparing a frame with its golden image in Tests/Golden, within a per-channel tolerance, and
// leaving the actual frame beside it for inspection when they differ.
#pragma once

#include "portable/png_file.h"

#include <gtest/gtest.h>

#include <string>

namespace test_support
{
// Compares a frame with the golden image Tests/Golden/<name>.png; each colour channel may differ
// by up to `tolerance`. On a mismatch it writes <test output>/golden/<name>.actual.png and
// <name>.diff.png (differing pixels magenta over a dimmed copy of the frame) and reports how many
// pixels differ and where the first one is. With QUORVANE_UPDATE_GOLDEN=1 in the environment it
// writes the frame as the new golden image instead and passes.
::testing::AssertionResult MatchesGolden(const portable::FrameView& frame, const std::string& name, int tolerance = 0);
} // namespace test_support
