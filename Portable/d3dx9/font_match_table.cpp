// Font selection in the WebAssembly build, which has no fontconfig: a table over the font files
// shipped with the build (from Debian's fonts-liberation2, licence beside them), in the folder
// the JavaScript host names (Module.quorvaneFontFolder: the node program's fonts/ folder) or
// /fonts, where the page's data file puts them. The program asks for one face, "Arial" bold, and
// fontconfig answers that on Linux with Liberation Sans Bold; the table gives the same file, so
// the text is the same pixels. Only that face is shipped (each face costs about 200 KB of a
// page's download): every request is served by it, as fontconfig serves a family it does not
// know from its default one, and a request for a lighter weight gets it unchanged (the nearest
// there is).
#include "font_match.h"

#include <emscripten.h>

#include <cstddef>

// The folder of the font files, as the host names it; at most size bytes with the terminator.
EM_JS(int, quorvane_font_folder, (char* out, int size), {
    var folder = typeof Module["quorvaneFontFolder"] == "string" ? Module["quorvaneFontFolder"] : "/fonts";
    return stringToUTF8(folder, out, size);
});

namespace portable
{
namespace font
{
namespace
{
struct ShippedFace
{
    const char* file; // in the font folder
    const char* family;
    bool bold;
    bool italic;
};

// The faces shipped, best first for any request (there is one).
constexpr ShippedFace kShippedFaces[] = {
    {"LiberationSans-Bold.ttf", "Liberation Sans", true, false},
};

std::string FontFolder()
{
    char folder[1024] = {};
    quorvane_font_folder(folder, static_cast<int>(sizeof(folder)));
    return folder;
}
} // namespace

std::vector<FontCandidate> FindFontCandidates(const FontRequest& /*request*/)
{
    const std::string folder = FontFolder();
    std::vector<FontCandidate> candidates;
    for (const ShippedFace& face : kShippedFaces)
    {
        FontCandidate candidate;
        candidate.file = folder + "/" + face.file;
        candidate.family = face.family;
        candidate.bold = face.bold;
        candidate.italic = face.italic;
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}
} // namespace font
} // namespace portable
