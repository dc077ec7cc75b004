// Font selection through fontconfig (the Linux program). Every call owns its configuration,
// pattern and font set and destroys each of them once before returning; the font keeps only the
// chosen file's path. The WebAssembly build serves the same interface from font_match_table.cpp.
#include "font_match.h"

#include "font_charset.h"

#include <fontconfig/fontconfig.h>

namespace portable
{
namespace font
{
namespace
{
constexpr int kNormalWeight = 400;

int FontconfigWeight(int windowsWeight)
{
    if (windowsWeight <= 0)
    {
        windowsWeight = kNormalWeight;
    }
    if (windowsWeight > 1000)
    {
        windowsWeight = 1000;
    }
    return FcWeightFromOpenType(windowsWeight);
}

// Builds the pattern fontconfig matches against, with its configured substitutions applied.
FcPattern* CreateRequestPattern(FcConfig* config, const FontRequest& request)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
    {
        return nullptr;
    }
    const std::string family = Utf8FromWindows1252(request.faceName);
    if (!family.empty())
    {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, FontconfigWeight(request.weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (request.fixedPitch)
    {
        FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    }
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

bool ReadCandidate(FcPattern* font, FontCandidate* candidate)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
    {
        return false;
    }
    candidate->file = reinterpret_cast<const char*>(file);
    int index = 0;
    candidate->index = FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr)
    {
        candidate->family = reinterpret_cast<const char*>(family);
    }
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    candidate->bold = weight >= FC_WEIGHT_DEMIBOLD;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    candidate->italic = slant != FC_SLANT_ROMAN;
    return true;
}
} // namespace

std::vector<FontCandidate> FindFontCandidates(const FontRequest& request)
{
    std::vector<FontCandidate> candidates;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
    {
        return candidates;
    }
    FcPattern* pattern = CreateRequestPattern(config, request);
    if (pattern != nullptr)
    {
        FcResult result = FcResultNoMatch;
        FcFontSet* fonts = FcFontSort(config, pattern, FcTrue, nullptr, &result);
        if (fonts != nullptr)
        {
            for (int i = 0; i < fonts->nfont; ++i)
            {
                FontCandidate candidate;
                if (ReadCandidate(fonts->fonts[i], &candidate))
                {
                    candidates.push_back(std::move(candidate));
                }
            }
            FcFontSetDestroy(fonts);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return candidates;
}
} // namespace font
} // namespace portable
