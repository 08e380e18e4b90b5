// Entry of the data generator: "vkgen <folder>" writes every data file of the game into the
// folder; "vkgen --preview <folder>" writes pictures of the levels and the atlas for review;
// "vkgen --tune <file.wav>" writes the music before encoding, to listen to or measure;
// "vkgen --fullres-font <folder>" writes the text font with one page pixel per font pixel as
// "fullres.fnt" and "fullres.png", the reference of the shipped half-resolution page.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "atlas.h"
#include "dffont.h"
#include "icons.h"
#include "levels.h"
#include "music.h"
#include "preview.h"
#include "scanfont.h"
#include "sound.h"
#include "textures.h"

namespace
{
// Builds fonts, images, levels, sounds and music in memory through the generator modules and saves
// them, with the mode chosen from the command line in main. The small write helpers pass their
// outcome through Report, which prints the failing path and hands the same flag back, so a caller
// can save, report and accumulate success in one expression. That flag travels up through the
// chosen mode's function and becomes the exit code. A failed write lets the full run carry on with
// the remaining files, whereas a failed font build ends it at once.
bool Report(bool ok, const std::string& path)
{
    if (!ok)
        std::fprintf(stderr, "vkgen: could not write %s\n", path.c_str());
    return ok;
}

bool WriteImage(const std::string& path, const Image& image)
{
    return Report(WritePng(path, image), path);
}

bool WriteLevel(const std::string& path, const levels::Level& level)
{
    return Report(WritePng(path, level.width, level.height, level.rgba), path);
}

bool WriteText(const std::string& path, const std::string& text)
{
    // Binary mode keeps line ends as they are in the string, so the bytes on disk do not depend on
    // the platform.
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close comes first in the condition so that it also runs after a short write. Its result
    // counts because buffered data may reach the disk only here, so a full disk can show up at
    // this point.
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return Report(ok, path);
}

bool GenerateAll(const std::string& out)
{
    // The &= below, unlike &&, evaluates its right side even when ok is already false, so one run
    // names each file that could not be written instead of stopping at the first.
    bool ok = true;
    dffont::Result font;
    if (!dffont::Build(&font))
        return false;
    ok &= WriteText(out + "/stardos_stencil_bold_314.fnt", font.descriptor);
    ok &=
        Report(WritePng(out + "/" + dffont::kPageName, font.pageWidth, font.pageHeight, font.page),
               out + "/" + dffont::kPageName);
    Image scanned(1, 1);
    if (!scanfont::BuildFont(&scanned))
        return false;
    ok &= WriteImage(out + "/font.png", scanned);
    if (!scanfont::BuildCapsFont(&scanned))
        return false;
    // The same image object holds both scanned fonts in turn, so font.png has to be written before
    // BuildCapsFont is given it.
    ok &= WriteImage(out + "/capsfont.png", scanned);
    ok &= WriteImage(out + "/tiles.png", atlas::Build());
    ok &= WriteImage(out + "/background.png", textures::Background());
    ok &= WriteImage(out + "/metaltile.png", textures::MetalTile());
    ok &= WriteImage(out + "/button.png", textures::Button());
    ok &= WriteImage(out + "/particle.png", textures::Particle());
    for (int n = 1; n <= 2; ++n)
        ok &= WriteLevel(out + "/level" + std::to_string(n) + ".png",
                         levels::FromMap(levels::Map(n)));
    for (int i = 0; i < sound::kEffectCount; ++i)
    {
        std::string path = out + "/" + sound::kEffects[i].file;
        ok &= Report(sound::WriteWav(path, sound::kEffects[i].make(), 1), path);
    }
    // The folder must exist before the tunes are written, since both the intermediate WAV and the
    // MP3 go there. The result is ignored because the folder may be left from an earlier run; if
    // it is really absent, the writes fail and report it.
    mkdir((out + "/music").c_str(), 0755);
    ok &= music::Write(out + "/music/music.mp3", 1);
    ok &= music::Write(out + "/music/music2.mp3", 2);
    ok &= icons::WriteAll(out + "/icons");
    return ok;
}

bool GenerateFullResFont(const std::string& out)
{
    dffont::Result font;
    if (!dffont::Build(&font, 1))
        return false;
    std::string text = font.descriptor;
    // The search text includes the attribute name and both quotes, so only a whole file attribute
    // is matched and replaced, not the bare page name elsewhere in the descriptor.
    const std::string page = std::string("file=\"") + dffont::kPageName + "\"";
    size_t at = text.find(page);
    if (at != std::string::npos)
        text.replace(at, page.size(), "file=\"fullres.png\"");
    // Here && skips the picture when the descriptor could not be written, as the two are only
    // useful as a pair.
    return WriteText(out + "/fullres.fnt", text) &&
           Report(WritePng(out + "/fullres.png", font.pageWidth, font.pageHeight, font.page),
                  out + "/fullres.png");
}

bool GeneratePreviews(const std::string& out)
{
    // The atlas and background are built once and shared by the sheet and both level pictures.
    Image tiles = atlas::Build();
    Image background = textures::Background();
    bool ok = WriteImage(out + "/preview-atlas.png", preview::AtlasSheet(tiles, 3));
    for (int n = 1; n <= 2; ++n)
        ok &= WriteImage(out + "/preview-level" + std::to_string(n) + ".png",
                         preview::Level(levels::FromMap(levels::Map(n)), tiles, background));
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    // The count is tested before argv[1] is compared, so an argument that was not given is never
    // read.
    bool previews = argc == 3 && std::strcmp(argv[1], "--preview") == 0;
    bool tune = argc == 3 && std::strcmp(argv[1], "--tune") == 0;
    bool fullres = argc == 3 && std::strcmp(argv[1], "--fullres-font") == 0;
    if (argc != 2 && !previews && !tune && !fullres)
    {
        std::fprintf(stderr,
                     "usage: %s [--preview | --fullres-font] <output folder> | --tune "
                     "<file.wav>\n",
                     argv[0]);
        return 2;
    }
    // The path is the last argument in each accepted form, with or without an option before it.
    std::string out = argv[argc - 1];
    // This mode has to be handled before the mkdir below, because here the path names a WAV file
    // and a folder of that name would block it.
    if (tune)
        return Report(sound::WriteWav(out, music::Render(1), 2), out) ? 0 : 1;
    mkdir(out.c_str(), 0755);
    if (fullres)
        return GenerateFullResFont(out) ? 0 : 1;
    return (previews ? GeneratePreviews(out) : GenerateAll(out)) ? 0 : 1;
}
