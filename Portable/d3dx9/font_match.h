// Font selection for the D3DX font: which font files best serve a face name, weight and slant,
// as the Windows font mapper substitutes a close face for one that is not installed. Two
// implementations serve it: on Linux fontconfig (font_match_fontconfig.cpp), whose own
// configuration supplies the aliases (with fonts-liberation2, "Arial" is served by the
// metrically compatible "Liberation Sans"); in the WebAssembly build, which has no fontconfig,
// a small table over the font files shipped with the build (font_match_table.cpp), which gives
// "Arial" the same Liberation Sans file and so the same pixels.
#pragma once

#include <string>
#include <vector>

namespace portable
{
namespace font
{
// What the caller of D3DXCreateFontA asked for.
struct FontRequest
{
    std::string faceName; // 8-bit (Windows-1252) face name; empty asks for the default face
    int weight = 0;       // Windows weight, 0 (don't care, treated as 400) to 1000; 700 is bold
    bool italic = false;
    bool fixedPitch = false; // FIXED_PITCH was asked for
};

// One font file that can serve a request, with the style it really has.
struct FontCandidate
{
    std::string file; // path of the font file
    int index = 0;    // face index inside the file
    std::string family;
    bool bold = false;   // the face itself is semi-bold or heavier
    bool italic = false; // the face itself is italic or oblique
};

// Every font the lookup knows, best match for the request first (fontconfig's order, or the
// table's). Empty when fontconfig cannot load its configuration or knows no font at all. Each
// call loads its own fontconfig configuration and releases it before returning, so nothing is
// kept.
std::vector<FontCandidate> FindFontCandidates(const FontRequest& request);

// The weight fontconfig knows as semi-bold and heavier: a face below it is made bold
// synthetically when the request is for weight 600 or more.
bool IsBoldWeight(int windowsWeight);
} // namespace font
} // namespace portable
