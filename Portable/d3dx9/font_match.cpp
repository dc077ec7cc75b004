// What every font lookup shares (font_match_fontconfig.cpp on Linux, font_match_table.cpp in
// the WebAssembly build): where bold begins.
#include "font_match.h"

namespace portable
{
namespace font
{
namespace
{
constexpr int kFirstBoldWeight = 600; // Windows FW_SEMIBOLD
} // namespace

bool IsBoldWeight(int windowsWeight)
{
    return windowsWeight >= kFirstBoldWeight;
}
} // namespace font
} // namespace portable
