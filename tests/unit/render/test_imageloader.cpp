// The PNG loader against the public PNG conformance suite, hand-made images with known pixels,
// broken and hostile files, and the placeholder image.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <png.h>
#include <string>
#include <vector>

#include "glfixture.h"
#include "pixelformat.h"
#include "render/imageloader.h"

using ::testing::HasSubstr;

namespace
{
std::string SuitePath(const std::string& name)
{
    return vktest::TestDataPath("pngsuite/" + name);
}

// A folder that cannot be opened gives an empty list, and loops over it would pass without testing
// anything. The test of the file count catches that.
std::vector<std::string> SuiteFiles()
{
    std::vector<std::string> names;
    DIR* dir = opendir(vktest::TestDataPath("pngsuite").c_str());
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir))
    {
        std::string name = entry->d_name;
        // The length test comes first because size() - 4 would wrap around for shorter names such
        // as "." and "..".
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            names.push_back(name);
    }
    closedir(dir);
    // readdir returns entries in no particular order; sorting makes runs comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Owns a decoded image.
struct Decoded
{
    // Starts as null so that the destructor can run before anything was decoded. A Decoded must
    // not be copied, as both copies would destroy the same image.
    ImageData* image = nullptr;
    ~Decoded() { imageloader_destroy(image); }
};

ImageData* DecodeFile(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        // Null is also the loader's answer for a corrupt file. Without a recorded failure, a file
        // that cannot be opened would pass the tests that expect null.
        ADD_FAILURE() << "cannot open " << path;
        return nullptr;
    }
    ImageData* image = imageloader_load_png(file);
    fclose(file);
    return image;
}

ImageData* DecodeBytes(const std::string& bytes)
{
    // The loader reads from a FILE, so the bytes go through an unnamed temporary file that
    // disappears when closed.
    FILE* file = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), file);
    // Writing leaves the position at the end; without the rewind the loader would find nothing to
    // read.
    rewind(file);
    ImageData* image = imageloader_load_png(file);
    fclose(file);
    return image;
}

// An independent decode through libpng's high-level interface: palettes, low bit depths and
// transparency expanded, 16-bit samples reduced here to their high byte.
struct Reference
{
    // Set only after all rows are read, so it stays false when the file cannot be opened or libpng
    // reports an error.
    bool ok = false;
    int width = 0, height = 0, channels = 0;
    // These two describe the file as stored, while channels above is the count after expansion. A
    // palette image has one index per pixel here but 3 or 4 channels.
    int colorType = 0, bitDepth = 0;
    bool hasTrns = false;
    std::vector<uint8_t> pixels;
};

Reference DecodeReference(const std::string& path)
{
    Reference ref;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return ref;
    // With no handlers given, libpng prints its errors and then jumps to the setjmp point below.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 on the first pass. A libpng error comes back here with another value, which
    // skips the block and goes on to the cleanup.
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        // The grey-to-RGB step for grey images with transparency needs to know the header first.
        png_read_info(png, info);
        // Must be read before the transformations are applied, since png_read_update_info changes
        // what these calls return.
        ref.colorType = png_get_color_type(png, info);
        ref.bitDepth = png_get_bit_depth(png, info);
        ref.hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        // Turns palette entries into RGB, grey below 8 bits into 8 bits, and a transparency chunk
        // into an alpha channel.
        png_set_expand(png);
        // Expansion alone would leave transparent grey with 2 channels, grey and alpha. The loader
        // gives RGBA for it, so the reference needs 4 to be comparable.
        if (ref.hasTrns && (ref.colorType & PNG_COLOR_MASK_COLOR) == 0)
            png_set_gray_to_rgb(png);
        png_set_interlace_handling(png);
        // Comes after all the settings: from here on the channels, bit depth and row size describe
        // the output rows, and the buffer is sized from them.
        png_read_update_info(png, info);
        ref.width = static_cast<int>(png_get_image_width(png, info));
        ref.height = static_cast<int>(png_get_image_height(png, info));
        ref.channels = png_get_channels(png, info);
        int depth = png_get_bit_depth(png, info);
        size_t rowBytes = png_get_rowbytes(png, info);
        // One block with the rows back to back and no padding, the layout the loader's pixels are
        // compared with. A 32 pixel row of 16-bit RGBA takes 32 * 4 * 2 = 256 bytes.
        std::vector<uint8_t> raw(rowBytes * ref.height);
        std::vector<png_bytep> rows(ref.height);
        for (int r = 0; r < ref.height; r++)
            rows[r] = raw.data() + r * rowBytes;
        png_read_image(png, rows.data());
        if (depth == 16)
        {
            // Big-endian samples: keep the high byte of each.
            ref.pixels.resize(raw.size() / 2);
            // The sample 0x12 0x34 becomes 0x12; the result has half as many bytes as the raw
            // rows.
            for (size_t i = 0; i < ref.pixels.size(); i++)
                ref.pixels[i] = raw[i * 2];
        }
        else
        {
            ref.pixels = raw;
        }
        ref.ok = true;
    }
    // Reached on success and after an error, so the libpng structures are freed and the file is
    // closed both ways.
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return ref;
}

unsigned int FormatForChannels(int channels)
{
    switch (channels)
    {
    case 1:
        return GL_LUMINANCE;
    case 2:
        return GL_LUMINANCE_ALPHA;
    case 3:
        return GL_RGB;
    default:
        return GL_RGBA;
    }
}

// Takes width * height * bytes per pixel with no gap between rows, so a loader that padded its
// rows would fail the comparison. The image must not be null.
std::vector<uint8_t> Pixels(const ImageData* image)
{
    // The cast makes the product size_t from the first factor on, before it could overflow an int.
    size_t size = static_cast<size_t>(image->width) * image->height *
                  vktest::BytesPerPixel(image->internalFormat);
    return std::vector<uint8_t>(image->pixels, image->pixels + size);
}

bool IsCorruptCase(const std::string& name)
{
    return name[0] == 'x';
}

// A PNG chunk with its CRC, for headers that no encoder would write.
std::string Chunk(const char* type, const std::string& data)
{
    auto be32 = [](uint32_t v)
    {
        std::string s(4, '\0');
        s[0] = static_cast<char>(v >> 24);
        s[1] = static_cast<char>(v >> 16);
        s[2] = static_cast<char>(v >> 8);
        s[3] = static_cast<char>(v);
        return s;
    };
    // Exactly 4 characters of the type are used. Length and CRC follow the same rule as in any
    // chunk: the first counts the data alone, the second covers type and data.
    std::string body = std::string(type, 4) + data;
    // CRC-32 worked out bit by bit: it starts with all bits set, uses the reflected polynomial and
    // is inverted at the end.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : body)
    {
        crc ^= c;
        // 0 - (crc & 1) is all ones when the lowest bit is set and 0 otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return be32(static_cast<uint32_t>(data.size())) + body + be32(crc ^ 0xFFFFFFFFu);
}

// Has no image data at all, so a loader that trusts the header would have to act on the size
// alone.
std::string HeaderOnlyPng(uint32_t width, uint32_t height)
{
    std::string ihdr;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<char>(v >> shift));
    // The length is given because the string contains zero bytes and would otherwise end at the
    // first one.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IEND", "");
}
} // namespace

TEST(ImageLoader, SuiteHasItsFilesAndFourteenCorruptOnes)
{
    std::vector<std::string> names = SuiteFiles();
    // Guards the loops over the suite: with files absent they would quietly check less.
    ASSERT_EQ(names.size(), 175u) << "tests/thirdparty/pngsuite is incomplete";
    EXPECT_EQ(std::count_if(names.begin(), names.end(), IsCorruptCase), 14);
}

// Every valid file of the suite: the format follows the colour-type rules and the pixels are
// exactly what an independent decode gives, rows top first and tightly packed.
TEST(ImageLoader, EverySuiteFileDecodesLikeTheReference)
{
    for (const std::string& name : SuiteFiles())
    {
        if (IsCorruptCase(name))
            continue;
        SCOPED_TRACE(name);
        Reference ref = DecodeReference(SuitePath(name));
        // An error in the reference decode ends the test, since there would be nothing to compare
        // with.
        ASSERT_TRUE(ref.ok);
        Decoded decoded;
        decoded.image = DecodeFile(SuitePath(name));
        ASSERT_NE(decoded.image, nullptr);
        const ImageData* image = decoded.image;
        EXPECT_EQ(image->width, ref.width);
        EXPECT_EQ(image->height, ref.height);

        // The rules: alpha in the colour type -> RGBA, else RGB; grey -> luminance, grey and
        // alpha -> luminance-alpha; a transparency chunk always gives RGBA.
        unsigned int expected = (ref.colorType & PNG_COLOR_MASK_ALPHA) ? GL_RGBA : GL_RGB;
        if (ref.colorType == PNG_COLOR_TYPE_GRAY)
            expected = GL_LUMINANCE;
        if (ref.colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            expected = GL_LUMINANCE_ALPHA;
        if (ref.hasTrns)
            expected = GL_RGBA;
        EXPECT_EQ(image->internalFormat, expected);
        // Ties the format to the channel count that libpng arrived at, as a cross-check of the
        // rules above.
        EXPECT_EQ(image->internalFormat, FormatForChannels(ref.channels));
        // Compared as one bool, so that a mismatch does not print both pixel arrays.
        EXPECT_TRUE(Pixels(image) == ref.pixels) << "pixels differ from the reference decode";
    }
}

TEST(ImageLoader, NamedCasesGetTheirFormats)
{
    struct Case
    {
        const char* file;
        unsigned int format;
        int width, height;
    };
    // Formats and sizes are written out here, so this test holds even if the loader and the
    // reference decode were wrong in the same way. The 1 x 1 and 39 x 39 palette files add sizes
    // whose rows do not fill whole bytes or words.
    const Case cases[] = {
        {"basn0g08.png", GL_LUMINANCE, 32, 32}, {"basn2c08.png", GL_RGB, 32, 32},
        {"basn3p08.png", GL_RGB, 32, 32},       {"tbbn3p08.png", GL_RGBA, 32, 32},
        {"tp1n3p08.png", GL_RGBA, 32, 32},      {"basn4a08.png", GL_LUMINANCE_ALPHA, 32, 32},
        {"basn6a08.png", GL_RGBA, 32, 32},      {"basn0g16.png", GL_LUMINANCE, 32, 32},
        {"basn2c16.png", GL_RGB, 32, 32},       {"basn4a16.png", GL_LUMINANCE_ALPHA, 32, 32},
        {"basn6a16.png", GL_RGBA, 32, 32},      {"tbbn0g04.png", GL_RGBA, 32, 32},
        {"tbrn2c08.png", GL_RGBA, 32, 32},      {"basn0g01.png", GL_LUMINANCE, 32, 32},
        {"s01n3p01.png", GL_RGB, 1, 1},         {"s39i3p04.png", GL_RGB, 39, 39},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        Decoded decoded;
        decoded.image = DecodeFile(SuitePath(c.file));
        ASSERT_NE(decoded.image, nullptr);
        EXPECT_EQ(decoded.image->internalFormat, c.format);
        EXPECT_EQ(decoded.image->width, c.width);
        EXPECT_EQ(decoded.image->height, c.height);
    }
}

// Grey of 1, 2 and 4 bits is scaled to the full 8-bit range, not just shifted.
TEST(ImageLoader, LowBitGreyIsScaledToFullRange)
{
    struct Case
    {
        const char* file;
        // The distance between neighbouring grey levels, 255 / (2^bits - 1): 255 for 1 bit, 255 /
        // 3 = 85 for 2 bits, 255 / 15 = 17 for 4 bits.
        int step;
    };
    for (Case c : {Case{"basn0g01.png", 255}, Case{"basn0g02.png", 85}, Case{"basn0g04.png", 17}})
    {
        SCOPED_TRACE(c.file);
        Decoded decoded;
        decoded.image = DecodeFile(SuitePath(c.file));
        ASSERT_NE(decoded.image, nullptr);
        std::vector<uint8_t> pixels = Pixels(decoded.image);
        // Start at the opposite ends, so the first pixel replaces both.
        uint8_t lowest = 255, highest = 0;
        for (uint8_t v : pixels)
        {
            // Shifting 2-bit samples up would give 64, 128 and 192, none of them a multiple of 85.
            EXPECT_EQ(v % c.step, 0) << "value " << int(v);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        // Raw samples would stay at 15 or below.
        EXPECT_EQ(lowest, 0);
        EXPECT_GT(highest, 200);
    }
}

TEST(ImageLoader, InterlacedFilesEqualTheirNonInterlacedTwins)
{
    int pairs = 0;
    std::vector<std::string> names = SuiteFiles();
    for (const std::string& name : names)
    {
        // "basi..." / "s01i..." against "basn..." / "s01n...".
        if (name.size() < 8 || name[3] != 'i')
            continue;
        std::string twin = name;
        twin[3] = 'n';
        // Interlaced names without a twin are passed over, so the number of pairs is checked at
        // the end.
        if (std::find(names.begin(), names.end(), twin) == names.end())
            continue;
        SCOPED_TRACE(name);
        Decoded a, b;
        a.image = DecodeFile(SuitePath(name));
        b.image = DecodeFile(SuitePath(twin));
        ASSERT_NE(a.image, nullptr);
        ASSERT_NE(b.image, nullptr);
        EXPECT_EQ(a.image->width, b.image->width);
        EXPECT_EQ(a.image->height, b.image->height);
        EXPECT_EQ(a.image->internalFormat, b.image->internalFormat);
        EXPECT_TRUE(Pixels(a.image) == Pixels(b.image));
        pairs++;
    }
    // Without this count, renamed or absent files would let the test pass with nothing compared.
    EXPECT_EQ(pairs, 15 + 18) << "basi/basn and s..i/s..n pairs";
}

// Sixteen-bit images keep the high byte of each sample.
TEST(ImageLoader, SixteenBitSamplesAreReducedToTheirHighByte)
{
    const char* files[] = {"basn0g16.png", "basn2c16.png", "basn4a16.png",
                           "basn6a16.png", "basi6a16.png", "tbbn2c16.png"};
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        Decoded decoded;
        decoded.image = DecodeFile(SuitePath(file));
        ASSERT_NE(decoded.image, nullptr);
        Reference ref = DecodeReference(SuitePath(file));
        // Makes sure the file really has 16-bit samples; with 8 bits the comparison would say
        // nothing about the reduction.
        ASSERT_EQ(ref.bitDepth, 16);
        // The reference cuts off the low byte, so a loader that rounded would differ: 0x12FF has
        // to give 0x12, not 0x13.
        EXPECT_TRUE(Pixels(decoded.image) == ref.pixels);
    }
}

TEST(ImageLoader, HandMadeImagesKeepRowOrderAndPacking)
{
    struct Case
    {
        int colorType;
        unsigned int format;
        int channels;
    };
    const Case cases[] = {{PNG_COLOR_TYPE_GRAY, GL_LUMINANCE, 1},
                          {PNG_COLOR_TYPE_GRAY_ALPHA, GL_LUMINANCE_ALPHA, 2},
                          {PNG_COLOR_TYPE_RGB, GL_RGB, 3},
                          {PNG_COLOR_TYPE_RGBA, GL_RGBA, 4}};
    for (const Case& c : cases)
    {
        // Both ways of storing the picture must give the same bytes in the same order.
        for (bool interlaced : {false, true})
        {
            SCOPED_TRACE(testing::Message()
                         << "channels " << c.channels << " interlaced " << interlaced);
            // 3 x 5 pixels: rows of 3, 6 or 9 bytes are not 4-byte aligned.
            const int w = 3, h = 5;
            std::vector<uint8_t> pixels(w * h * c.channels);
            // 7 is odd and there are at most 60 bytes, so no value occurs twice, even after
            // wrapping at 256. Swapped rows, swapped channels or a padding byte therefore change
            // the result.
            for (size_t i = 0; i < pixels.size(); i++)
                pixels[i] = static_cast<uint8_t>(i * 7 + 1);
            Decoded decoded;
            decoded.image = DecodeBytes(vktest::EncodePng(w, h, c.colorType, pixels, interlaced));
            ASSERT_NE(decoded.image, nullptr);
            EXPECT_EQ(decoded.image->internalFormat, c.format);
            EXPECT_EQ(decoded.image->width, w);
            EXPECT_EQ(decoded.image->height, h);
            EXPECT_TRUE(Pixels(decoded.image) == pixels);
        }
    }
}

TEST(ImageLoader, CorruptSuiteFilesGiveNull)
{
    int corrupt = 0;
    for (const std::string& name : SuiteFiles())
    {
        if (!IsCorruptCase(name))
            continue;
        SCOPED_TRACE(name);
        ImageData* image = DecodeFile(SuitePath(name));
        EXPECT_EQ(image, nullptr);
        // Frees the image if a corrupt file was decoded after all; for the expected null it does
        // nothing.
        imageloader_destroy(image);
        corrupt++;
    }
    // Shows that the name filter found the corrupt files and the loop did not run empty.
    EXPECT_EQ(corrupt, 14);
}

TEST(ImageLoader, NotAPngGivesNull)
{
    // The signature cases give their length explicitly; the last one contains zero bytes that
    // would otherwise end the string.
    const std::string cases[] = {
        "",
        "hello, this is text and not an image",
        std::string("\x89PNG\r\n\x1a\n", 8),          // the signature and nothing else
        std::string("\x89PNG\r\n\x1a", 7),            // a short signature
        std::string("\x89PNG\r\n\x1a\n\0\0\0\0", 12), // a broken first chunk
    };
    for (const std::string& bytes : cases)
    {
        SCOPED_TRACE(testing::Message() << bytes.size() << " bytes");
        testing::internal::CaptureStderr();
        ImageData* image = DecodeBytes(bytes);
        // The text is thrown away: this test fixes the null result, not what is logged.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(image, nullptr);
        imageloader_destroy(image);
    }
    EXPECT_EQ(imageloader_load_png(nullptr), nullptr);
}

TEST(ImageLoader, TruncatedAndDamagedFilesGiveNull)
{
    std::string whole = vktest::ReadFileBytes(SuitePath("basn6a08.png"));
    ASSERT_GT(whole.size(), 100u);
    // Find the first IDAT chunk: 8 bytes of signature, then length, type, data, CRC.
    size_t pos = 8, idatData = 0, idatLength = 0;
    // A chunk's length and type take 8 bytes, so both can be read as long as that many are left.
    while (pos + 8 <= whole.size())
    {
        // The casts to uint8_t keep bytes above 127 from becoming negative and spoiling the higher
        // bits.
        size_t length = (uint8_t(whole[pos]) << 24) | (uint8_t(whole[pos + 1]) << 16) |
                        (uint8_t(whole[pos + 2]) << 8) | uint8_t(whole[pos + 3]);
        if (whole.compare(pos + 4, 4, "IDAT") == 0)
        {
            idatData = pos + 8;
            idatLength = length;
            break;
        }
        // Length, type and CRC add 12 bytes to the data: the header chunk at 8 has 13 bytes of
        // data, so the next chunk starts at 8 + 12 + 13 = 33.
        pos += 12 + length;
    }
    // Also fails when no IDAT was found, since the length is then still 0, and keeps the cuts
    // below inside the chunk's data.
    ASSERT_GT(idatLength, 100u);

    std::vector<std::string> broken;
    // In order: after the header chunk's length and type, after the complete header chunk, 10
    // bytes into the image data, halfway through it, and one byte before its end.
    for (size_t cut : {size_t(16), size_t(33), idatData + 10, idatData + idatLength / 2,
                       idatData + idatLength - 1})
        broken.push_back(whole.substr(0, cut));
    std::string flipped = whole;
    // The file keeps its full length here, so running out of bytes cannot be what makes the decode
    // fail.
    flipped[idatData + idatLength / 2] ^= 0x55; // the chunk's CRC no longer matches
    broken.push_back(flipped);

    for (const std::string& bytes : broken)
    {
        SCOPED_TRACE(testing::Message() << bytes.size() << " bytes");
        testing::internal::CaptureStderr();
        ImageData* image = DecodeBytes(bytes);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(image, nullptr);
        EXPECT_THAT(log, HasSubstr("PNG decoding failed"));
        imageloader_destroy(image);
    }
}

// Every suite file cut in half: never a crash or a sanitizer report; what does decode (the cut
// fell after the pixel data) has the full size.
TEST(ImageLoader, EverySuiteFileCutInHalfIsSafe)
{
    // The corrupt files take part too; for them, as for the others, null is an accepted result.
    for (const std::string& name : SuiteFiles())
    {
        SCOPED_TRACE(name);
        std::string whole = vktest::ReadFileBytes(SuitePath(name));
        testing::internal::CaptureStderr();
        ImageData* image = DecodeBytes(whole.substr(0, whole.size() / 2));
        testing::internal::GetCapturedStderr();
        if (image != nullptr)
        {
            // The reference reads the whole file from disk, not the half. Only the size is
            // compared, not the pixels.
            Reference ref = DecodeReference(SuitePath(name));
            EXPECT_EQ(image->width, ref.width);
            EXPECT_EQ(image->height, ref.height);
        }
        imageloader_destroy(image);
    }
}

TEST(ImageLoader, AbsurdDimensionsAreRefusedBeforeAllocating)
{
    // A header asking for 100000 x 100000 RGBA pixels (40 GB) and one just over the limit in
    // each direction, with real pixel data.
    const std::string cases[] = {
        HeaderOnlyPng(100000, 100000),
        vktest::EncodePng(8193, 1, PNG_COLOR_TYPE_GRAY, std::vector<uint8_t>(8193, 9)),
        vktest::EncodePng(1, 8193, PNG_COLOR_TYPE_GRAY, std::vector<uint8_t>(8193, 9)),
    };
    for (const std::string& bytes : cases)
    {
        testing::internal::CaptureStderr();
        ImageData* image = DecodeBytes(bytes);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(image, nullptr);
        // The text comes from libpng's own size check, so it shows that the size was the reason
        // for the null and not the absent or short pixel data.
        EXPECT_THAT(log, HasSubstr("exceeds user limit"));
        imageloader_destroy(image);
    }
    // The limit itself is allowed.
    Decoded atLimit;
    atLimit.image =
        DecodeBytes(vktest::EncodePng(8192, 1, PNG_COLOR_TYPE_GRAY, std::vector<uint8_t>(8192, 9)));
    ASSERT_NE(atLimit.image, nullptr);
    EXPECT_EQ(atLimit.image->width, 8192);
    // Grey has one byte per pixel, so index 8191 is the last pixel of the row.
    EXPECT_EQ(atLimit.image->pixels[8191], 9);
}

TEST(ImageLoader, PlaceholderIsRedLinesOnDarkGrey)
{
    Decoded decoded;
    decoded.image = imageloader_create_placeholder();
    const ImageData* image = decoded.image;
    ASSERT_EQ(image->width, 16);
    ASSERT_EQ(image->height, 16);
    ASSERT_EQ(image->internalFormat, static_cast<unsigned int>(GL_RGB));
    // Three bytes per pixel, rows from the top: (15, 1) is at (16 + 15) * 3 = 93.
    auto at = [&](int x, int y) { return image->pixels + (y * 16 + x) * 3; };
    auto isRed = [&](int x, int y)
    {
        const uint8_t* p = at(x, y);
        return p[0] == 255 && p[1] == 0 && p[2] == 0;
    };
    auto isGrey = [&](int x, int y)
    {
        const uint8_t* p = at(x, y);
        return p[0] == 21 && p[1] == 21 && p[2] == 21;
    };
    // The diagonal, the anti-diagonal x + y = 16, the column 8 and the row 8.
    for (auto xy : {std::pair<int, int>{0, 0},
                    {15, 15},
                    {15, 1},
                    {1, 15},
                    {8, 0},
                    {0, 8},
                    {8, 15},
                    {15, 8},
                    {8, 8}})
        EXPECT_TRUE(isRed(xy.first, xy.second)) << xy.first << "," << xy.second;
    // Near misses: (15, 0) and (0, 15) add up to 15 and (7, 10) to 17, so an anti-diagonal shifted
    // by one would be noticed.
    for (auto xy : {std::pair<int, int>{1, 0}, {0, 15}, {15, 0}, {7, 10}, {3, 5}})
        EXPECT_TRUE(isGrey(xy.first, xy.second)) << xy.first << "," << xy.second;
    int red = 0, grey = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
        {
            if (isRed(x, y))
                red++;
            else if (isGrey(x, y))
                grey++;
        }
    // 16 + 15 + 16 + 16 line pixels, all four lines sharing only (8, 8).
    EXPECT_EQ(red, 60);
    // Together with the red count this covers all 256 pixels, so no third colour can occur.
    EXPECT_EQ(grey, 256 - 60);
}

TEST(ImageLoader, DestroyAcceptsNull)
{
    // Decoded and the tests that expect null rely on this, as they pass on whatever the loader
    // returned.
    imageloader_destroy(nullptr);
}
