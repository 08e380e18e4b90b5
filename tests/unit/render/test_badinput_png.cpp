// Broken and hostile image files: every one gives the 16 x 16 placeholder and a log line that
// names the file; sizes at the loader's limit still decode, and nothing is read or written
// outside the decoded buffer (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

#include "render/imageloader.h"
#include "render/resources.h"
#include "tempdir.h"
#include "testenv.h"

namespace
{
// Most significant byte first, the order PNG uses for its integers: 8193 is 0x2001 and becomes 00
// 00 20 01.
std::string Be32(uint32_t v)
{
    // The brace list builds the string from exactly four chars, so zero bytes stay in it; a C
    // string would end at the first of them.
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
}

// One chunk with its length and a correct CRC.
std::string Chunk(const std::string& type, const std::string& data)
{
    // The CRC covers the type and the data but not the length field, and the length counts the
    // data alone. An empty IEND chunk is therefore 12 bytes: length 0, type, CRC.
    std::string body = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
    return Be32(static_cast<uint32_t>(data.size())) + body + Be32(static_cast<uint32_t>(crc));
}

// The signature holds no zero byte, so building it from a plain literal keeps all 8 bytes.
const std::string kSignature = "\x89PNG\r\n\x1a\n";

// Takes the values unchecked, so that undefined colour types and bit depths can be written too.
// The data is 13 bytes and the whole chunk 25, which puts the next chunk at offset 33 of a file.
std::string Header(uint32_t width, uint32_t height, int bitDepth, int colourType, int interlace = 0)
{
    return Chunk("IHDR", Be32(width) + Be32(height) +
                             std::string{static_cast<char>(bitDepth), static_cast<char>(colourType),
                                         0, 0, static_cast<char>(interlace)});
}

// Packs the filtered rows into one zlib stream, the form that IDAT data must have.
std::string Compressed(const std::string& raw)
{
    // compressBound gives the worst-case size for the buffer. compress then replaces it with the
    // size really used, and the resize cuts off the unused tail.
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
             raw.size());
    out.resize(size);
    return out;
}

// An 8-bit RGBA picture of the given size (rows of one colour), complete.
std::string RgbaPng(uint32_t width, uint32_t height, uint32_t rowsOfData)
{
    // The header gets height, the data gets rowsOfData rows, and the two may differ: (64, 64, 2)
    // promises 64 rows and delivers 2. A row is one filter byte and 4 * width bytes of colour.
    std::string raw;
    for (uint32_t y = 0; y < rowsOfData; y++)
    {
        raw += '\0'; // no filter
        for (uint32_t x = 0; x < width; x++)
            raw += std::string("\x10\x20\x30\xff", 4);
    }
    return kSignature + Header(width, height, 8, 6) + Chunk("IDAT", Compressed(raw)) +
           Chunk("IEND", "");
}

// The path is relative to the working directory. A file that cannot be opened gives an empty
// string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The image must not be null. The size and format are compared first, so the pixel reads happen
// only on a 16 x 16 RGB image. Bytes 0 and 1 are red and green of pixel (0, 0), byte 3 is the red
// of pixel (1, 0).
bool IsPlaceholder(const ImageData* image)
{
    // Red on the diagonal, dark grey beside it.
    return image->width == 16 && image->height == 16 && image->internalFormat == GL_RGB &&
           image->pixels[0] == 255 && image->pixels[1] == 0 && image->pixels[3] == 21;
}

struct BrokenImage
{
    // Shown in the failure trace, since every case is loaded under the same file name.
    const char* what;
    std::string bytes;
};

// The files, built from a real level picture and from hand-made chunks.
std::vector<BrokenImage> BrokenImages()
{
    const std::string good = RgbaPng(4, 3, 3);
    // The type follows the 4-byte length, so stepping back 4 gives the start of the chunk: "IDAT"
    // is found at 37 and the chunk begins at 33.
    const size_t idat = good.find("IDAT") - 4;
    std::string badCrc = good;
    // Skips the signature (8) and the header chunk's length and type (8), then takes the last of
    // the four width bytes, offset 19. The width changes from 4 to 5, still a valid size, so only
    // the CRC gives the damage away.
    badCrc[kSignature.size() + 8 + 3] ^= 1; // a bit of the width, CRC left as it was
    std::string signatures = kSignature;
    for (int i = 0; i < 8; i++)
        signatures += kSignature;
    // The header cut keeps 12 bytes of the chunk: length, type and width, but no height. The image
    // data cut also keeps 12: length, type and the first 4 data bytes. The palette case has the
    // right amount of data, 2 rows of a filter byte and 2 indices, so that the absent palette is
    // what is wrong with it.
    return {
        {"empty file", ""},
        {"signature only", kSignature},
        {"half a signature", kSignature.substr(0, 4)},
        {"truncated inside the header chunk", good.substr(0, kSignature.size() + 12)},
        {"truncated after the header chunk", good.substr(0, idat)},
        {"truncated inside the image data", good.substr(0, idat + 12)},
        {"header CRC wrong", badCrc},
        {"image data for 2 of 64 rows", RgbaPng(64, 64, 2)},
        {"zero width", kSignature + Header(0, 4, 8, 6) + Chunk("IEND", "")},
        {"zero height", kSignature + Header(4, 0, 8, 6) + Chunk("IEND", "")},
        {"width over the limit (8193)", RgbaPng(8193, 1, 1)},
        {"height over the limit (8193)", RgbaPng(1, 8193, 8193)},
        {"huge header, no data (100000 x 100000)",
         kSignature + Header(100000, 100000, 8, 6) + Chunk("IEND", "")},
        {"width of 2^31", kSignature + Header(0x80000000u, 1, 8, 6) + Chunk("IEND", "")},
        {"colour type 7 (undefined)", kSignature + Header(4, 4, 8, 7) + Chunk("IEND", "")},
        {"bit depth 3 (undefined)", kSignature + Header(4, 4, 3, 0) + Chunk("IEND", "")},
        {"palette image without a palette", kSignature + Header(2, 2, 8, 3) +
                                                Chunk("IDAT", Compressed(std::string(6, '\0'))) +
                                                Chunk("IEND", "")},
        {"image data that is not zlib", kSignature + Header(2, 2, 8, 6) +
                                            Chunk("IDAT", "not compressed at all") +
                                            Chunk("IEND", "")},
        {"repeated signatures", signatures},
        {"a sound file", ReadFile("assets/door.wav")},
        {"a font descriptor", ReadFile("assets/stardos_stencil_bold_314.fnt")},
        {"a GIF header", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
    };
}

// A private per-user folder, so that the files are found under a name of their own first.
class BadImageTest : public testing::Test
{
protected:
    // The scope takes the folder's path, so mDir has to be constructed before it.
    BadImageTest() : mScope(mDir.Path()) {}

    // Loads the bytes as "broken.png" and returns the image with what was logged to stderr.
    std::unique_ptr<ImageData, void (*)(ImageData*)> Load(const std::string& bytes,
                                                          std::string* log)
    {
        // The fixed name lets the tests look for one exact log line whatever the bytes are.
        mDir.Write("broken.png", bytes);
        // Capturing starts after the file is written, so the log holds what the load itself
        // prints. Each capture must be ended before the next one starts; gtest allows one at a
        // time.
        testing::internal::CaptureStderr();
        ImageData* image = mResources.LoadImage("broken.png");
        *log = testing::internal::GetCapturedStderr();
        // The caller owns the image. imageloader_destroy as the deleter frees it even when a
        // failed ASSERT leaves the test early.
        return {image, imageloader_destroy};
    }

    // Members are constructed in this order and destroyed in reverse: the folder outlives the
    // scope that points at it, and both outlive the resources that load from it.
    vktest::TempDir mDir;
    vktest::ConfigFolderScope mScope;
    Resources mResources;
};
} // namespace

TEST_F(BadImageTest, EveryBrokenFileGivesThePlaceholderAndNamesTheFile)
{
    for (const BrokenImage& broken : BrokenImages())
    {
        SCOPED_TRACE(broken.what);
        std::string log;
        auto image = Load(broken.bytes, &log);
        // Stops here on null, because IsPlaceholder reads through the pointer.
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(IsPlaceholder(image.get()));
        // The bytes were found and opened but not decoded, so the wording differs from the "Failed
        // to load image" line of a file that does not exist.
        EXPECT_NE(log.find("Could not decode image: broken.png, using placeholder"),
                  std::string::npos)
            << log;
    }
}

TEST_F(BadImageTest, LibpngErrorsAreLoggedWithTheirReason)
{
    std::string log;
    // The returned image is not kept, so it is destroyed at the end of the statement; only the log
    // matters here.
    Load(RgbaPng(8193, 1, 1), &log);
    EXPECT_NE(log.find("PNG decoding failed: "), std::string::npos) << log;
    // Load assigns the log anew, so the second check cannot match text left by the first file.
    Load(RgbaPng(64, 64, 2), &log);
    EXPECT_NE(log.find("PNG decoding failed: Not enough image data"), std::string::npos) << log;
}

TEST_F(BadImageTest, MissingFileAndFolderOfThatNameGiveThePlaceholder)
{
    testing::internal::CaptureStderr();
    ImageData* missing = mResources.LoadImage("nothing-here.png");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsPlaceholder(missing));
    EXPECT_NE(log.find("Failed to load image: nothing-here.png, using placeholder"),
              std::string::npos);
    // These images come straight from LoadImage and not through Load, so nothing else frees them.
    imageloader_destroy(missing);

    // A folder opens like a file but cannot be read.
    mDir.Write("folder.png/inside", "x");
    testing::internal::CaptureStderr();
    ImageData* folder = mResources.LoadImage("folder.png");
    log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsPlaceholder(folder));
    // Only the name is required here, not which of the two messages reports it.
    EXPECT_NE(log.find("folder.png"), std::string::npos) << log;
    imageloader_destroy(folder);
}

TEST_F(BadImageTest, SizesAtTheLimitDecodeWhole)
{
    struct Case
    {
        uint32_t width, height;
    };
    // 8192 is the largest size accepted in either direction; 8193 is among the broken files above.
    for (Case c : {Case{8192, 1}, Case{1, 8192}, Case{1, 1}})
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string log;
        auto image = Load(RgbaPng(c.width, c.height, c.height), &log);
        // The size must be right before the last pixel is indexed. A 16 x 16 placeholder would be
        // stopped here.
        ASSERT_EQ(image->width, static_cast<int>(c.width));
        ASSERT_EQ(image->height, static_cast<int>(c.height));
        EXPECT_EQ(image->internalFormat, static_cast<unsigned>(GL_RGBA));
        // Byte offset of the last pixel: for 8192 x 1 it is 8191 * 4 = 32764, with the alpha at
        // 32767. The right colour there shows that decoding reached the end of the image.
        size_t last = (static_cast<size_t>(c.width) * c.height - 1) * 4;
        EXPECT_EQ(image->pixels[last], 0x10);
        EXPECT_EQ(image->pixels[last + 3], 0xff);
        EXPECT_TRUE(log.empty()) << log;
    }
}

TEST_F(BadImageTest, MissingEndChunkAndTrailingBytesAreHarmless)
{
    // The loader reads the header and the pixels; what follows the image data is never read.
    std::string good = RgbaPng(3, 2, 2);
    // The IEND chunk has no data and is exactly 12 bytes, so this cuts it off whole and leaves the
    // image data complete.
    std::string noEnd = good.substr(0, good.size() - 12);
    std::string trailing = good + std::string(1000, '\xee');
    for (const std::string& bytes : {noEnd, trailing})
    {
        std::string log;
        auto image = Load(bytes, &log);
        // A size of 3 x 2 also rules out the placeholder, which is 16 x 16.
        EXPECT_EQ(image->width, 3);
        EXPECT_EQ(image->height, 2);
        EXPECT_EQ(image->pixels[0], 0x10);
    }
}

TEST(BadImageFile, NullFileIsRefused)
{
    EXPECT_EQ(imageloader_load_png(nullptr), nullptr);
}

// The corrupted files of the third-party PNG suite (names starting with "x") are all refused.
TEST(BadImageFile, CorruptedSuiteFilesAreRefused)
{
    std::string folder = vktest::TestDataPath("pngsuite/");
    for (const char* name :
         {"xc1n0g08.png", "xc9n2c08.png", "xcrn0g04.png", "xcsn0g01.png", "xd0n2c08.png",
          "xd3n2c08.png", "xd9n2c08.png", "xdtn0g01.png", "xhdn0g08.png", "xlfn0g04.png",
          "xs1n0g01.png", "xs2n0g01.png", "xs4n0g01.png", "xs7n0g01.png"})
    {
        SCOPED_TRACE(name);
        FILE* file = fopen((folder + name).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        testing::internal::CaptureStderr();
        ImageData* image = imageloader_load_png(file);
        testing::internal::GetCapturedStderr();
        fclose(file);
        EXPECT_EQ(image, nullptr);
        imageloader_destroy(image);
    }
}

namespace
{
// Opens the bytes as a file of their own (a temporary file, gone when it is closed).
FILE* FileOf(const std::string& bytes)
{
    FILE* file = tmpfile();
    if (file != nullptr)
    {
        fwrite(bytes.data(), 1, bytes.size(), file);
        rewind(file);
    }
    return file;
}
} // namespace

// A file of a few dozen bytes may claim a picture of gigabytes. With a size limit the claim is
// refused on the header's word: the reason names the size, and the decoder stops right after
// the header chunk, so not a byte of the pixel data is read, let alone decoded. The pixel data
// here is not even zlib: had it been decoded, the refusal would be about that.
TEST(ImageSizeLimit, AHugeHeaderIsRefusedBeforeAnyPixelIsRead)
{
    const std::string header = Header(8192, 8192, 8, 6);
    const std::string bomb =
        kSignature + header + Chunk("IDAT", "not compressed at all") + Chunk("IEND", "");
    struct Case
    {
        const char* what;
        std::string bytes;
        unsigned int width, height;
    };
    const Case cases[] = {
        {"8192 x 8192", bomb, 8192, 8192},
        {"300 x 1", kSignature + Header(300, 1, 8, 6) + Chunk("IDAT", "x") + Chunk("IEND", ""), 300,
         1},
        {"1 x 257, palette", kSignature + Header(1, 257, 8, 3) + Chunk("IEND", ""), 1, 257},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FILE* file = FileOf(c.bytes);
        ASSERT_NE(file, nullptr);
        ImageHeader read;
        testing::internal::CaptureStderr();
        ImageData* image = imageloader_LoadPngWithin(file, 256, &read);
        std::string log = testing::internal::GetCapturedStderr();
        long stoppedAt = ftell(file);
        fclose(file);
        EXPECT_EQ(image, nullptr);
        imageloader_destroy(image);
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(stoppedAt, static_cast<long>(kSignature.size() + header.size()));
        EXPECT_NE(log.find("PNG refused before decoding: its header says " +
                           std::to_string(c.width) + " x " + std::to_string(c.height) +
                           " pixels, more than 256 on a side"),
                  std::string::npos)
            << log;
    }

    // Without the limit the same file goes on to its pixel data, and fails there.
    FILE* file = FileOf(bomb);
    testing::internal::CaptureStderr();
    ImageData* image = imageloader_load_png(file);
    std::string log = testing::internal::GetCapturedStderr();
    fclose(file);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(log.find("PNG refused before decoding"), std::string::npos) << log;
    EXPECT_NE(log.find("PNG decoding failed"), std::string::npos) << log;
}

// Within the limit the limited load is the plain one: the same pictures, the same refusals,
// and the header read as it is.
TEST(ImageSizeLimit, PicturesWithinTheLimitDecodeAsWithout)
{
    for (const BrokenImage& c :
         std::vector<BrokenImage>{{"RGBA 4 x 3", RgbaPng(4, 3, 3)},
                                  {"RGBA at the limit", RgbaPng(256, 2, 2)},
                                  {"two of 64 rows", RgbaPng(64, 64, 2)},
                                  {"signature only", kSignature},
                                  {"cut in the header", RgbaPng(4, 3, 3).substr(0, 20)},
                                  {"not a PNG", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"}})
    {
        SCOPED_TRACE(c.what);
        FILE* plainFile = FileOf(c.bytes);
        FILE* limitedFile = FileOf(c.bytes);
        testing::internal::CaptureStderr();
        ImageData* plain = imageloader_load_png(plainFile);
        ImageHeader read;
        ImageData* limited = imageloader_LoadPngWithin(limitedFile, 256, &read);
        testing::internal::GetCapturedStderr();
        fclose(plainFile);
        fclose(limitedFile);
        ASSERT_EQ(plain == nullptr, limited == nullptr);
        if (plain != nullptr)
        {
            EXPECT_EQ(read.width, static_cast<unsigned>(plain->width));
            EXPECT_EQ(read.height, static_cast<unsigned>(plain->height));
            EXPECT_EQ(read.colourType, 6);
            EXPECT_EQ(limited->width, plain->width);
            EXPECT_EQ(limited->height, plain->height);
            size_t bytes = static_cast<size_t>(plain->width) * plain->height * 4;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(limited->pixels), bytes),
                      std::string(reinterpret_cast<char*>(plain->pixels), bytes));
        }
        imageloader_destroy(plain);
        imageloader_destroy(limited);
    }
}

TEST(ImageSizeLimit, TheHeaderAloneSaysTheKindOfPicture)
{
    struct Case
    {
        std::string bytes;
        bool isPng;
        unsigned int width, height;
        int bitDepth, colourType;
    };
    const Case cases[] = {
        {kSignature + Header(39, 22, 8, 3), true, 39, 22, 8, 3},
        {kSignature + Header(7, 5, 16, 2), true, 7, 5, 16, 2},
        {kSignature + Chunk("IEND", "") + Header(7, 5, 8, 6), false, 0, 0, 0, 0},
        {kSignature.substr(0, 6), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        FILE* file = FileOf(c.bytes + Chunk("IEND", ""));
        ImageHeader read;
        EXPECT_EQ(imageloader_ReadHeader(file, &read), c.isPng);
        fclose(file);
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.bitDepth, c.bitDepth);
        EXPECT_EQ(read.colourType, c.colourType);
    }
}
