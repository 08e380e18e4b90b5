// The resource manager on a real GL context: the texture cache and its lock, placeholders,
// premultiplication, text files, buffers, the program registry, listeners, reloads and the
// destruction order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstring>
#include <png.h>
#include <unistd.h>
#include <vector>

#include "core/platform.h"
#include "glfixture.h"
#include "pixelformat.h"
#include "render/drawing.h"
#include "render/gprogram.h"
#include "render/resources.h"
#include "tempdir.h"

using ::testing::AllOf;
using ::testing::HasSubstr;

namespace
{
// An RGBA PNG of one colour.
std::string SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; i++)
        pixels.insert(pixels.end(), {r, g, b, a});
    return vktest::EncodePng(width, height, PNG_COLOR_TYPE_RGBA, pixels);
}

// All the reading helpers leave the texture they looked at bound to GL_TEXTURE_2D. The value
// starts at 0 because a failing query writes nothing, so an error comes back as 0 and matches none
// of the wrap or filter settings compared below.
GLint TextureParameter(GLuint id, GLenum parameter)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

// The texture's level 0 as RGBA bytes.
std::vector<uint8_t> TextureBytes(const Texture* texture)
{
    // The size comes from the record, so its width and height must agree with what GL holds:
    // glGetTexImage writes the whole level and is given no buffer length. The cast makes the
    // product a size_t rather than an int.
    std::vector<uint8_t> bytes(static_cast<size_t>(texture->width) * texture->height * 4);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    // Rows of 4-byte texels need no padding at an alignment of 1, 2 or 4, but under 8 a row of odd
    // width would be padded and later rows would land off their place. The setting stays in the
    // context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

// How many GL names below a bound are live objects of one kind.
int CountLive(GLboolean (*isObject)(GLuint))
{
    // Counting starts at 1 because 0 is not an object name. A name that was generated but not yet
    // bound does not count as a texture or buffer, and a name of 3000 or more is not looked at.
    int live = 0;
    for (GLuint name = 1; name < 3000; name++)
        live += isObject(name) ? 1 : 0;
    return live;
}

// These four wrappers give CountLive an ordinary function to point at. The GL entry points
// themselves may be macros or carry a calling convention of their own, depending on the platform
// and the headers.
GLboolean IsTexture(GLuint n)
{
    return glIsTexture(n);
}
GLboolean IsBuffer(GLuint n)
{
    return glIsBuffer(n);
}
// Programs and shaders share one set of GL names, so a name counted here is not counted by
// IsShader, and the two totals can be compared separately.
GLboolean IsProgram(GLuint n)
{
    return glIsProgram(n);
}
GLboolean IsShader(GLuint n)
{
    return glIsShader(n);
}

// Several listeners write into one vector, so its contents show both who was told and in what
// order. The vector must outlive the listeners.
class RecordingListener : public ReloadResourcesListener
{
public:
    RecordingListener(int id, std::vector<int>* calls) : mId(id), mCalls(calls) {}
    void ResourcesReloaded() override { mCalls->push_back(mId); }

private:
    int mId;
    std::vector<int>* mCalls; // not owned
};
} // namespace

// ---- Texture cache

TEST_F(GlTest, SameNameTwiceGivesTheFirstSettingsAndTwoReferences)
{
    vktest::TempDir files;
    // Declared after the directory and therefore destroyed before it, so the user folder setting
    // ends while the directory object still exists. The other tests with files keep the same
    // order.
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("twice.png", SolidPng(4, 2, 1, 2, 3, 255));
    TexRef first = Resources::I->LoadTexture("twice.png", GL_REPEAT, GL_NEAREST);
    TexRef second = Resources::I->LoadTexture("twice.png", GL_CLAMP_TO_EDGE, GL_LINEAR);
    ASSERT_NE(*first, nullptr);
    EXPECT_EQ(*first, *second);
    // Two handles mean two references: turning the result of LoadTexture into a TexRef leaves no
    // extra count behind.
    EXPECT_EQ(Resources::I->GetTextureCount("twice.png"), 2);
    // The second call asked for GL_CLAMP_TO_EDGE and GL_LINEAR. The cache goes by name, so the
    // existing record is returned and those two arguments have no effect. The record and the GL
    // state are checked separately because they could disagree.
    EXPECT_EQ(second->wrap, static_cast<unsigned int>(GL_REPEAT));
    EXPECT_EQ(second->filter, static_cast<unsigned int>(GL_NEAREST));
    EXPECT_EQ(TextureParameter(second->id, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TextureParameter(second->id, GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(TextureParameter(second->id, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(TextureParameter(second->id, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(second->width, 4);
    EXPECT_EQ(second->height, 2);
    EXPECT_STREQ(second->name, "twice.png");

    // The one-argument form means clamp-to-edge and linear.
    files.Write("defaults.png", SolidPng(1, 1, 1, 2, 3, 255));
    TexRef defaults("defaults.png");
    EXPECT_EQ(defaults->wrap, static_cast<unsigned int>(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(defaults->filter, static_cast<unsigned int>(GL_LINEAR));
    EXPECT_EQ(Resources::I->GetTextureCount("defaults.png"), 1);
}

// Follows the count through each way a handle can gain or lose a texture. A count of -1 means that
// the cache has no record of the name, which differs from 0, a record kept without references.
TEST_F(GlTest, HandlesCountCopiesAssignmentsAndReleases)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("handle_a.png", SolidPng(1, 1, 9, 9, 9, 255));
    files.Write("handle_b.png", SolidPng(1, 1, 9, 9, 9, 255));
    {
        TexRef a("handle_a.png");
        EXPECT_EQ(Resources::I->GetTextureCount("handle_a.png"), 1);
        TexRef copy(a);
        EXPECT_EQ(Resources::I->GetTextureCount("handle_a.png"), 2);
        copy = a; // the same texture: nothing changes
        EXPECT_EQ(Resources::I->GetTextureCount("handle_a.png"), 2);
        TexRef b("handle_b.png");
        copy = b; // drops a, takes b
        EXPECT_EQ(Resources::I->GetTextureCount("handle_a.png"), 1);
        EXPECT_EQ(Resources::I->GetTextureCount("handle_b.png"), 2);
        TexRef empty;
        // An empty handle holds a null pointer, so copying it has to work without a texture to
        // acquire, and so does assigning from it further down.
        TexRef emptyCopy(empty);
        EXPECT_EQ(*emptyCopy, nullptr);
        copy = empty; // drops b
        EXPECT_EQ(*copy, nullptr);
        EXPECT_EQ(Resources::I->GetTextureCount("handle_b.png"), 1);
    }
    // At the closing brace copy and the two empty handles hold nothing. The handle b then drops
    // the last reference to handle_b.png and a drops the last to handle_a.png, so both records
    // leave the cache.
    EXPECT_EQ(Resources::I->GetTextureCount("handle_a.png"), -1);
    EXPECT_EQ(Resources::I->GetTextureCount("handle_b.png"), -1);
}

TEST_F(GlTest, ReleaseToZeroWithoutLockFreesAndTheNextLoadReadsTheFileAgain)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("freed.png", SolidPng(2, 2, 1, 1, 1, 255));
    GLuint id = 0;
    {
        TexRef t("freed.png");
        // The GL name is copied out because the record may not be read once the last handle is
        // gone.
        id = t->id;
        EXPECT_TRUE(glIsTexture(id));
    }
    EXPECT_EQ(Resources::I->GetTextureCount("freed.png"), -1);
    EXPECT_FALSE(glIsTexture(id));
    // The new picture has another size, so a record left over from the first load would show up as
    // a width of 2 instead of 5.
    files.Write("freed.png", SolidPng(5, 3, 1, 1, 1, 255));
    TexRef again("freed.png");
    EXPECT_EQ(again->width, 5) << "the file is read again";
    EXPECT_EQ(Resources::I->GetTextureCount("freed.png"), 1);
}

TEST_F(GlTest, LockKeepsReleasedTexturesUntilTheFinalUnlock)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("kept.png", SolidPng(2, 2, 1, 1, 1, 255));
    files.Write("dropped.png", SolidPng(2, 2, 1, 1, 1, 255));
    Texture* keptRecord = nullptr;
    GLuint droppedId = 0;
    TexRef survivor; // takes the texture again under the lock and holds it past the unlock
    {
        // Declared before the handles in this block, so it is destroyed after them: their releases
        // happen under the lock, and the sweep follows with the final counts.
        TextureCacheLock lock;
        EXPECT_EQ(Resources::I->GetTextureCacheLocks(), 1);
        {
            TexRef kept("kept.png");
            TexRef dropped("dropped.png");
            // A bare pointer that adds no reference. It is kept so that later loads can be
            // compared with the record made first.
            keptRecord = *kept;
            droppedId = dropped->id;
        }
        EXPECT_EQ(Resources::I->GetTextureCount("kept.png"), 0);
        EXPECT_EQ(Resources::I->GetTextureCount("dropped.png"), 0);
        EXPECT_TRUE(glIsTexture(droppedId));

        // Taken again under the lock: the same record, the file not read again.
        files.Write("kept.png", SolidPng(7, 7, 1, 1, 1, 255));
        TexRef again("kept.png");
        EXPECT_EQ(*again, keptRecord);
        EXPECT_EQ(again->width, 2);
        EXPECT_EQ(Resources::I->GetTextureCount("kept.png"), 1);
        // The count of kept.png goes to 2 here and back to 1 when again is destroyed, still before
        // the unlock. The sweep therefore finds 1 for kept.png and leaves it, and 0 for
        // dropped.png and frees it.
        survivor = again;
    }
    EXPECT_EQ(Resources::I->GetTextureCacheLocks(), 0);
    EXPECT_EQ(Resources::I->GetTextureCount("dropped.png"), -1);
    EXPECT_FALSE(glIsTexture(droppedId));
    EXPECT_EQ(Resources::I->GetTextureCount("kept.png"), 1);
    // The file has been 7 by 7 since the rewrite, yet the old record comes back, because survivor
    // kept it in the cache across the unlock.
    TexRef keptNow = Resources::I->LoadTexture("kept.png");
    EXPECT_EQ(*keptNow, keptRecord);
}

TEST_F(GlTest, NestedLocksSweepOnlyAtTheLastUnlock)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("nested.png", SolidPng(2, 2, 1, 1, 1, 255));
    // The lock is a counter, called directly here so that its value can be checked between the two
    // unlocks. It goes 2, 1, 0, and the record with no references stays while the counter is 1 and
    // goes when it reaches 0.
    Resources::I->LockTextureCache();
    Resources::I->LockTextureCache();
    {
        TexRef t("nested.png");
    }
    Resources::I->UnlockTextureCache();
    EXPECT_EQ(Resources::I->GetTextureCacheLocks(), 1);
    EXPECT_EQ(Resources::I->GetTextureCount("nested.png"), 0);
    Resources::I->UnlockTextureCache();
    EXPECT_EQ(Resources::I->GetTextureCacheLocks(), 0);
    EXPECT_EQ(Resources::I->GetTextureCount("nested.png"), -1);
}

TEST_F(GlTest, UnlockWithoutLockIsABrokenInvariant)
{
    // In this style the child process starts the test program afresh and runs this one test up to
    // the fatal statement, instead of continuing from a fork of a process that may have threads.
    // Google Test restores its flags after a test, so each death test sets this itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected text stops at the colon after the source name, so the match does not depend on
    // what the message prints after it.
    EXPECT_DEATH(Resources::I->UnlockTextureCache(),
                 HasSubstr("Assertion 'mTextureCacheLocks > 0' failed at src/resources:"));
}

TEST_F(GlTest, MissingImageLogsOnceAndCachesThePlaceholderUnderItsName)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    // One capture spans both loads. The second finds the placeholder already cached under the
    // name, so the log compared below must hold the report a single time.
    testing::internal::CaptureStderr();
    TexRef missing("no_such_image.png");
    TexRef again("no_such_image.png");
    std::string log = testing::internal::GetCapturedStderr();
    // The designed line, then the places that were tried, first to last.
    std::string tried;
    // The expected list is built from the same folders the manager searches, so the test holds on
    // machines with different data folders. The check after it pins the order that matters: the
    // user folder directly before the shipped assets.
    for (const std::string& folder : Platform::DataFolders())
        tried += (tried.empty() ? "" : ", ") + folder + "/no_such_image.png";
    EXPECT_EQ(log, "Failed to load image: no_such_image.png, using placeholder\nLooked for "
                   "no_such_image.png in: " +
                       tried + "\n");
    EXPECT_NE(tried.find(files.Path() + "/no_such_image.png, assets/no_such_image.png"),
              std::string::npos)
        << tried;
    ASSERT_NE(*missing, nullptr);
    EXPECT_EQ(*missing, *again);
    EXPECT_EQ(missing->width, 16);
    EXPECT_EQ(missing->height, 16);
    EXPECT_EQ(Resources::I->GetTextureCount("no_such_image.png"), 2);
    // The placeholder's pixels: red on the diagonal, dark grey beside it.
    std::vector<uint8_t> bytes = TextureBytes(*missing);
    // The first eight bytes are the first two texels of a row. The placeholder is an RGB picture,
    // so the alpha of 255 is supplied by GL when the texture is read back.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{255, 0, 0, 255, 21, 21, 21, 255}));
}

TEST_F(GlTest, UndecodableImagesGiveThePlaceholder)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    // The good picture is 8 by 8 RGBA while the placeholder is 16 by 16 RGB, so a partly decoded
    // picture could not pass for the placeholder. Half of the file still starts as a PNG and fails
    // further in than the text file does.
    std::string whole = SolidPng(8, 8, 1, 2, 3, 255);
    files.Write("text.png", "this is not an image");
    files.Write("cut.png", whole.substr(0, whole.size() / 2));
    files.Write("empty.png", "");
    for (const char* name : {"text.png", "cut.png", "empty.png"})
    {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        // The caller owns the returned image and must hand it to imageloader_destroy, and that
        // goes for the placeholder as well. A failed decode therefore needs no separate branch in
        // the calling code.
        ImageData* image = Resources::I->LoadImage(name);
        std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 16);
        EXPECT_EQ(image->internalFormat, static_cast<unsigned int>(GL_RGB));
        // A file that is found but cannot be decoded is reported in other words than a missing
        // one, which logs "Failed to load image" and the places tried.
        EXPECT_THAT(
            log, HasSubstr(std::string("Could not decode image: ") + name + ", using placeholder"));
        imageloader_destroy(image);
    }
    // The corrupt files of the PNG conformance suite, each through the resource lookup.
    const char* corrupt[] = {"xc1n0g08.png", "xc9n2c08.png", "xcrn0g04.png", "xcsn0g01.png",
                             "xd0n2c08.png", "xd3n2c08.png", "xd9n2c08.png", "xdtn0g01.png",
                             "xhdn0g08.png", "xlfn0g04.png", "xs1n0g01.png", "xs2n0g01.png",
                             "xs4n0g01.png", "xs7n0g01.png"};
    for (const char* name : corrupt)
    {
        SCOPED_TRACE(name);
        std::string bytes = vktest::ReadFileBytes(vktest::TestDataPath("pngsuite/") + name);
        // An empty string would be written as an empty file, give the placeholder too and let the
        // test pass without trying the corrupt data.
        ASSERT_FALSE(bytes.empty());
        files.Write(name, bytes);
        testing::internal::CaptureStderr();
        ImageData* image = Resources::I->LoadImage(name);
        std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 16);
        EXPECT_EQ(image->height, 16);
        EXPECT_EQ(image->pixels[0], 255); // the placeholder's red diagonal
        EXPECT_THAT(log, HasSubstr("using placeholder"));
        imageloader_destroy(image);
    }

    // The log is captured to keep it out of the test output and is not checked. What counts is
    // that a failed decode is cached and counted under its own name like a good one.
    testing::internal::CaptureStderr();
    TexRef t("cut.png");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(t->width, 16);
    EXPECT_EQ(Resources::I->GetTextureCount("cut.png"), 1);
}

TEST_F(GlTest, UploadPremultipliesAlphaInPlace)
{
    struct Case
    {
        unsigned int format;
        std::vector<uint8_t> in, out;
    };
    // Colours are scaled by alpha / 255 and rounded to the nearest value: 200 * 127 / 255 is 99.6
    // and gives 100, where cutting off would give 99. Alpha itself is unchanged, and the formats
    // without alpha keep their bytes. None of these pictures turns white, so none is held as the
    // single intensity channel tested further down.
    const Case cases[] = {
        {GL_RGBA,
         {200, 100, 50, 127, 10, 20, 30, 255, 90, 80, 70, 0, 255, 255, 255, 1},
         {100, 50, 25, 127, 10, 20, 30, 255, 0, 0, 0, 0, 1, 1, 1, 1}},
        {GL_LUMINANCE_ALPHA, {200, 127, 50, 255, 77, 0, 255, 1}, {100, 127, 50, 255, 0, 0, 1, 1}},
        {GL_RGB,
         {200, 100, 50, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {200, 100, 50, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {GL_LUMINANCE, {200, 0, 17, 255}, {200, 0, 17, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        ImageData image;
        image.width = 4;
        image.height = 1;
        image.internalFormat = c.format;
        std::vector<uint8_t> pixels = c.in;
        image.pixels = pixels.data();
        // Wrap and filter are what the upload takes from the record; it fills in the id, width and
        // height. The record is a local that no handle refers to, so the test deletes the GL
        // texture itself at the end of the loop.
        Texture record{};
        record.wrap = GL_CLAMP_TO_EDGE;
        record.filter = GL_NEAREST;
        Resources::I->LoadTexture(&record, &image);
        // The image points into this vector, so the premultiplied bytes appear in the caller's own
        // memory. Anyone who needs the original colours after an upload must copy them first.
        EXPECT_EQ(pixels, c.out);
        EXPECT_EQ(record.width, 4);
        EXPECT_EQ(record.height, 1);

        // What GL holds, read back as RGBA (GL reads luminance back into red only).
        std::vector<uint8_t> held = TextureBytes(&record);
        int channels = vktest::BytesPerPixel(c.format);
        for (int i = 0; i < 4; i++)
        {
            // Texel i starts at byte i * channels of the expected output. For the grey and alpha
            // case the first texel is (100, 127), which reads back as (100, 0, 0, 127); formats
            // without alpha read back 255 there.
            const uint8_t* p = &c.out[i * channels];
            std::vector<uint8_t> expected =
                channels == 4   ? std::vector<uint8_t>{p[0], p[1], p[2], p[3]}
                : channels == 3 ? std::vector<uint8_t>{p[0], p[1], p[2], 255}
                : channels == 2 ? std::vector<uint8_t>{p[0], 0, 0, p[1]}
                                : std::vector<uint8_t>{p[0], 0, 0, 255};
            EXPECT_EQ(std::vector<uint8_t>(held.begin() + i * 4, held.begin() + i * 4 + 4),
                      expected)
                << "pixel " << i;
        }
        glDeleteTextures(1, &record.id);
    }

    // The whole road from a file: (200, 100, 50, 127) is held as (100, 50, 25, 127).
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("half.png", SolidPng(1, 1, 200, 100, 50, 127));
    TexRef t("half.png");
    EXPECT_EQ(TextureBytes(*t), (std::vector<uint8_t>{100, 50, 25, 127}));
}

TEST_F(GlTest, PicturesDecodedAheadAreTakenOnceAndFailuresReportAsWithout)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    std::string whole = SolidPng(8, 8, 200, 100, 50, 255);
    files.Write("good.png", whole);
    files.Write("cut.png", whole.substr(0, whole.size() / 2));
    const char* failing[] = {"cut.png", "missing.png"};

    // What the plain decode says of the failing ones.
    std::vector<std::string> plainLogs;
    // These logs are the reference for the second half of the test. They are taken before anything
    // is decoded ahead, so they come from the ordinary path.
    for (const char* name : failing)
    {
        testing::internal::CaptureStderr();
        imageloader_destroy(Resources::LoadImage(name));
        plainLogs.push_back(testing::internal::GetCapturedStderr());
        EXPECT_THAT(plainLogs.back(), HasSubstr("using placeholder"));
    }

    testing::internal::CaptureStderr();
    // The capture is already running, so anything the worker printed up to the end of the first
    // load would be in it. A failure is reported later, when LoadImage asks for that picture.
    Resources::DecodeAhead({"good.png", "cut.png", "missing.png"});
    ImageData* good = Resources::LoadImage("good.png");
    std::vector<std::string> aheadLogs;
    aheadLogs.push_back(testing::internal::GetCapturedStderr());
    EXPECT_EQ(aheadLogs.back(), ""); // the worker says nothing
    ASSERT_EQ(good->width, 8);
    EXPECT_EQ(std::vector<uint8_t>(good->pixels, good->pixels + 4),
              (std::vector<uint8_t>{200, 100, 50, 255}));
    imageloader_destroy(good);
    // Drops the empty log of the good picture, so that the entries line up one for one with
    // plainLogs.
    aheadLogs.clear();
    for (const char* name : failing)
    {
        testing::internal::CaptureStderr();
        ImageData* image = Resources::LoadImage(name);
        aheadLogs.push_back(testing::internal::GetCapturedStderr());
        EXPECT_EQ(image->width, 16); // the placeholder
        imageloader_destroy(image);
    }
    EXPECT_EQ(aheadLogs, plainLogs);

    // Taken once: the next load reads the file as it is now.
    files.Write("good.png", SolidPng(8, 8, 1, 2, 3, 255));
    // The first red value was 200 and the file now holds 1, so reading 1 shows that the picture
    // decoded ahead was used up by the first load.
    ImageData* again = Resources::LoadImage("good.png");
    EXPECT_EQ(again->pixels[0], 1);
    imageloader_destroy(again);

    // Dropped before it is taken: the load decodes the file itself.
    Resources::DecodeAhead({"good.png"});
    Resources::DropDecodedAhead();
    // The file held 1 when it was queued and holds 9 after the drop. Reading 9 therefore shows
    // that the dropped result is not handed out.
    files.Write("good.png", SolidPng(8, 8, 9, 2, 3, 255));
    ImageData* dropped = Resources::LoadImage("good.png");
    EXPECT_EQ(dropped->pixels[0], 9);
    imageloader_destroy(dropped);
    Resources::DropDecodedAhead(); // none: nothing to do
}

TEST_F(GlTest, WhitePicturesAreHeldAsOneIntensityChannel)
{
    struct Case
    {
        const char* what;
        unsigned int format;
        std::vector<uint8_t> pixels; // as decoded, before premultiplication
        bool oneChannel;
    };
    // A picture qualifies when premultiplying makes all the channels of each texel equal to its
    // alpha. The off-white texel misses narrowly: 254 * 128 / 255 is 127.5 less a fraction and
    // gives 127, not 128. In the grey case 250 * 77 / 255 gives 75, not 77. White RGB and plain
    // grey do not qualify, having no alpha channel.
    const Case cases[] = {
        {"white RGBA", GL_RGBA, {255, 255, 255, 0, 255, 255, 255, 128, 255, 255, 255, 255}, true},
        // A transparent texel premultiplies to zero whatever its colour.
        {"coloured where transparent",
         GL_RGBA,
         {9, 80, 0, 0, 255, 255, 255, 1, 255, 255, 255, 7},
         true},
        // With an alpha of 1 every colour from 128 up premultiplies to 1; 127 gives 0.
        {"nearly white where faint",
         GL_RGBA,
         {128, 200, 255, 1, 255, 255, 255, 9, 0, 0, 0, 0},
         true},
        {"faint and dark", GL_RGBA, {127, 255, 255, 1, 255, 255, 255, 9, 0, 0, 0, 0}, false},
        {"one texel off white",
         GL_RGBA,
         {0, 0, 0, 0, 255, 254, 255, 128, 255, 255, 255, 255},
         false},
        {"opaque grey", GL_RGBA, {90, 90, 90, 255, 90, 90, 90, 255, 90, 90, 90, 255}, false},
        {"white grey and alpha", GL_LUMINANCE_ALPHA, {0, 0, 255, 77, 255, 255}, true},
        {"grey and alpha", GL_LUMINANCE_ALPHA, {0, 0, 250, 77, 255, 255}, false},
        {"RGB", GL_RGB, {255, 255, 255, 255, 255, 255, 255, 255, 255}, false},
        {"grey", GL_LUMINANCE, {255, 255, 255}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ImageData image;
        image.width = 3;
        image.height = 1;
        image.internalFormat = c.format;
        std::vector<uint8_t> pixels = c.pixels;
        image.pixels = pixels.data();
        // Starts with a leftover value to show that the function replaces what is in the vector.
        // It must hold the three alphas on success and be empty on refusal; 42 may survive in
        // neither case.
        std::vector<unsigned char> intensity = {42};
        EXPECT_EQ(resources_IntensityOf(&image, &intensity), c.oneChannel);
        int channels = vktest::BytesPerPixel(c.format);
        std::vector<unsigned char> alphas;
        if (c.oneChannel)
            for (int i = 0; i < 3; i++)
                alphas.push_back(c.pixels[i * channels + channels - 1]);
        EXPECT_EQ(intensity, alphas);
    }

    // From a file: white with alpha is held as intensity and reads back as the alpha in every
    // channel, which is what the premultiplied RGBA held.
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("white.png", SolidPng(2, 2, 255, 255, 255, 100));
    TexRef t("white.png");
    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, t->id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_INTENSITY8);
    // The internal format names what was asked for, while the component sizes tell how the driver
    // stores it. Sizes are not negative, so a sum of 0 below means that red, luminance and alpha
    // are each absent.
    GLint sizes[4] = {};
    const GLenum parameters[] = {GL_TEXTURE_INTENSITY_SIZE, GL_TEXTURE_RED_SIZE,
                                 GL_TEXTURE_LUMINANCE_SIZE, GL_TEXTURE_ALPHA_SIZE};
    for (int i = 0; i < 4; i++)
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameters[i], &sizes[i]);
    EXPECT_EQ(sizes[0], 8);
    EXPECT_EQ(sizes[1] + sizes[2] + sizes[3], 0);
}

TEST_F(GlTest, ImagesLargerThanGlAllowsUploadThePlaceholder)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    // One texel over the limit in a single row exceeds the maximum with little memory. For a limit
    // of 16384 that is 16385 * 4, or 65540 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(maxSize + 1) * 4, 200);
    ImageData image{maxSize + 1, 1, GL_RGBA, pixels.data()};
    Texture record{};
    char name[] = "too_wide.png";
    // The message identifies the picture by the name in the record, so a name is needed here,
    // unlike in the premultiplication test.
    record.name = name;
    record.wrap = GL_CLAMP_TO_EDGE;
    record.filter = GL_NEAREST;
    testing::internal::CaptureStderr();
    Resources::I->LoadTexture(&record, &image);
    std::string log = testing::internal::GetCapturedStderr();
    // The size and the limit that can follow in the message depend on the driver, so the match
    // leaves them out.
    EXPECT_THAT(log, HasSubstr("Image too_wide.png is "));
    EXPECT_THAT(log, HasSubstr("using placeholder"));
    EXPECT_EQ(record.width, 16);
    EXPECT_EQ(record.height, 16);
    // The oversized picture must be turned away before it reaches GL. An upload that GL refused
    // would leave an error pending here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &record.id);
}

TEST_F(GlTest, AcquireAndReleaseOfUnknownTexturesLogAndChangeNothing)
{
    // This record was not made by the cache. Both calls must notice that, leave it alone and
    // return, and the count of -1 at the end shows that acquiring did not add the name.
    Texture stranger{};
    char name[] = "never_loaded.png";
    stranger.name = name;
    testing::internal::CaptureStderr();
    Resources::I->AcquireTexture(&stranger);
    Resources::I->ReleaseTexture(&stranger);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("Tried to acquire a non-existing or already freed texture: "
                               "never_loaded.png\n"));
    // The message has a varying part between the brackets, so the text before and after it is
    // matched separately.
    EXPECT_THAT(log, HasSubstr("Tried to release a non-existing or already freed texture ("));
    EXPECT_THAT(log, HasSubstr("): never_loaded.png\n"));
    EXPECT_EQ(Resources::I->GetTextureCount("never_loaded.png"), -1);
}

// ---- Text files

TEST_F(GlTest, GetTextReadsWholeFilesFromTheUserFolderFirst)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("empty.txt", "");
    files.Write("two_lines.txt", "first line\nsecond line\n");
    // A shader of the same path ships with the program, so getting this text back shows that the
    // user folder is searched before the shipped files.
    files.Write("shaders/color.frag", "overridden");

    // An empty file gives an empty string and a missing file gives null, so callers can tell them
    // apart. The text ends with a zero byte, and the caller releases it with free.
    char* empty = Resources::I->GetText("empty.txt");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    free(empty);

    char* text = Resources::I->GetText("two_lines.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "first line\nsecond line\n");
    free(text);

    char* overridden = Resources::I->GetText("shaders/color.frag");
    ASSERT_NE(overridden, nullptr);
    EXPECT_STREQ(overridden, "overridden");
    free(overridden);

    // Unlike LoadImage, GetText prints nothing for a missing file and leaves the report to its
    // caller. The captures end before the pointer is checked, so a failure message for it would
    // still be seen.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    char* missing = Resources::I->GetText("no_such_file.txt");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(missing, nullptr);
}

// ---- Buffers

TEST_F(GlTest, BuffersUploadTheCallersDataAndFreeBySwappingWithTheLast)
{
    // A buffer keeps the pointer it was given and reads from it again on UpdateBuffer and Reload,
    // so the array has to outlive the buffer. Static storage makes sure of that even if the test
    // stops early.
    static float data[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    // The manager may already hold buffers from elsewhere, so the counts are compared with this
    // starting value rather than with 0.
    size_t before = Resources::I->GetBufferCount();
    Vbo* a = Resources::I->CreateBuffer(data[0], 4);
    Vbo* b = Resources::I->CreateBuffer(data[1], 4);
    Vbo* c = Resources::I->CreateBuffer(data[2], 2);
    EXPECT_EQ(Resources::I->GetBufferCount(), before + 3);
    EXPECT_EQ(b->data, data[1]);
    EXPECT_EQ(c->float_count, 2);

    float read[4] = {0, 0, 0, 0};
    glBindBuffer(GL_ARRAY_BUFFER, b->id);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(read), read);
    EXPECT_EQ(std::vector<float>(read, read + 4), (std::vector<float>{5, 6, 7, 8}));
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, c->id);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 8);
    // Starts at -1 so that a query that writes nothing cannot pass for a binding of 0. With an
    // array buffer left bound, later vertex pointers to ordinary memory would be taken as offsets
    // into that buffer.
    GLint bound = -1;
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // UpdateBuffer uploads the caller's changed data again.
    data[1][0] = 50;
    Resources::I->UpdateBuffer(b);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    glBindBuffer(GL_ARRAY_BUFFER, b->id);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(read), read);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(read[0], 50);

    GLuint aId = a->id;
    // Freeing the earliest of the three is the case in which the last entry has to move into the
    // gap. Freeing b and c afterwards shows that both are still found.
    Resources::I->FreeBuffer(a);
    EXPECT_FALSE(glIsBuffer(aId));
    EXPECT_EQ(Resources::I->GetBufferCount(), before + 2);
    Resources::I->FreeBuffer(b);
    Resources::I->FreeBuffer(c);
    EXPECT_EQ(Resources::I->GetBufferCount(), before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, BufferMisuseIsABrokenInvariant)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static float data[2] = {1, 2};
    EXPECT_DEATH(Resources::I->CreateBuffer(data, 0),
                 HasSubstr("Assertion 'float_count > 0' failed at src/resources:"));
    // This overload takes a record that the caller has filled in, so it has a check of its own
    // with a different message. The fatal calls run in child processes and leave the manager of
    // this process unchanged.
    Vbo empty{0, data, 0};
    EXPECT_DEATH(Resources::I->CreateBuffer(&empty),
                 HasSubstr("Assertion 'buffer->float_count > 0' failed at src/resources:"));
    EXPECT_DEATH(Resources::I->FreeBuffer(nullptr),
                 HasSubstr("Assertion 'vbo != NULL' failed at src/resources:"));
}

// ---- Programs and listeners

TEST_F(GlTest, RegisteringANameTwiceLogsAndReplaces)
{
    // Programs live to the end of the process once registered.
    static ColorProgram first("shaders/color.vert", "shaders/color.frag");
    static ColorProgram second("shaders/color.vert", "shaders/color.frag");
    testing::internal::CaptureStderr();
    Resources::I->RegisterProgram("test-registry", &first);
    std::string quiet = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    Resources::I->RegisterProgram("test-registry", &second);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet, "");
    EXPECT_EQ(log, "Registering a program with the same name twice\n");
    EXPECT_EQ(Resources::I->GetProgram("test-registry"), &second);
    // Unbuilt programs in the registry are built by the next reload.
    Resources::I->Reload();
    EXPECT_TRUE(second.mBuilt);
    // The replaced program stays unbuilt because a reload reaches programs through the registry,
    // and this one is no longer in it.
    EXPECT_FALSE(first.mBuilt);
}

TEST_F(GlTest, ListenersAreToldInListOrderAndRemovedByMovingTheLast)
{
    std::vector<int> calls;
    RecordingListener a(1, &calls), b(2, &calls), c(3, &calls), d(4, &calls), absent(9, &calls);
    Resources::I->AddReloadResourcesListener(&a);
    Resources::I->AddReloadResourcesListener(&b);
    Resources::I->AddReloadResourcesListener(&c);
    Resources::I->AddReloadResourcesListener(&d);
    Resources::I->RemoveReloadResourcesListener(&b); // d takes b's place: a, d, c
    Resources::I->RemoveReloadResourcesListener(&absent);
    Resources::I->Reload();
    EXPECT_EQ(calls, (std::vector<int>{1, 4, 3}));

    // Only the first occurrence goes.
    calls.clear();
    // The last entry is a itself, so it moves into the first place and the order stays as it was.
    // Had both entries been removed, 1 would be missing from the calls.
    Resources::I->AddReloadResourcesListener(&a);    // a, d, c, a
    Resources::I->RemoveReloadResourcesListener(&a); // a, d, c
    Resources::I->Reload();
    EXPECT_EQ(calls, (std::vector<int>{1, 4, 3}));

    // The manager keeps plain pointers to these local objects. They must be removed before the
    // test returns, or the next reload would call objects that no longer exist.
    for (RecordingListener* l : {&a, &c, &d})
        Resources::I->RemoveReloadResourcesListener(l);
    calls.clear();
    Resources::I->Reload();
    EXPECT_TRUE(calls.empty());
}

// ---- Reload

TEST_F(GlTest, ReloadKeepsCountsAndRecreatesEveryObjectUnderNewNames)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("reloaded.png", SolidPng(2, 2, 10, 20, 30, 255));
    TexRef t("reloaded.png");
    TexRef copy = t;
    static float data[4] = {1, 2, 3, 4};
    Vbo* vbo = Resources::I->CreateBuffer(data, 4);
    // The names are saved now because the reload writes new ones into the same records. The
    // handles and the buffer pointer stay valid and see the new values through them.
    GLuint oldTexture = t->id, oldBuffer = vbo->id, oldProgram = gl_ColorProg->mProgram;
    GLuint oldShader = gl_TextureProg->mFragmentShader->mShader;

    // Both sources changed since the first upload: the reload must read them again.
    files.Write("reloaded.png", SolidPng(3, 1, 40, 50, 60, 255));
    data[0] = 42;
    Resources::I->Reload();

    EXPECT_EQ(Resources::I->GetTextureCount("reloaded.png"), 2);
    EXPECT_EQ(t->width, 3);
    EXPECT_EQ(t->height, 1);
    EXPECT_EQ(TextureBytes(*t)[0], 40);
    EXPECT_EQ(t->wrap, static_cast<unsigned int>(GL_CLAMP_TO_EDGE));
    // GL may hand out a deleted name again, so the names are sure to differ only if the new
    // texture is made before the old one is deleted.
    EXPECT_NE(t->id, oldTexture);
    EXPECT_FALSE(glIsTexture(oldTexture)) << "the replaced texture is deleted";

    EXPECT_NE(vbo->id, oldBuffer);
    EXPECT_FALSE(glIsBuffer(oldBuffer));
    float first = 0;
    glBindBuffer(GL_ARRAY_BUFFER, vbo->id);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(float), &first);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(first, 42);

    EXPECT_NE(gl_ColorProg->mProgram, oldProgram);
    // GL puts off deleting a program that is current, and a shader that is still attached. A false
    // result for both means that the old program was released completely as well as marked for
    // deletion.
    EXPECT_FALSE(glIsProgram(oldProgram));
    EXPECT_FALSE(glIsShader(oldShader));
    EXPECT_TRUE(gl_ColorProg->mBuilt);
    EXPECT_EQ(m_last_program, nullptr) << "the replaced program is no longer current";

    // Drawing goes through the new programs.
    DrawFilledRect(Vector(10, 10), Vector(10, 10), Color::Green);
    // The rectangle covers 10 to 20 in both directions, so this pixel lies in its middle, clear of
    // the edges.
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(15, 15), 0, 255, 0));
    Resources::I->FreeBuffer(vbo);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, RepeatedReloadsLeakNoGlObjects)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("leak.png", SolidPng(2, 2, 1, 1, 1, 255));
    TexRef t("leak.png");
    static float data[4] = {1, 2, 3, 4};
    Vbo* vbo = Resources::I->CreateBuffer(data, 4);
    Resources::I->Reload(); // whatever earlier tests left behind settles first
    int textures = CountLive(IsTexture), buffers = CountLive(IsBuffer);
    int programs = CountLive(IsProgram), shaders = CountLive(IsShader);
    // A lower bound on the programs, so that the equal counts below cannot come from having
    // counted nothing.
    EXPECT_GE(programs, 7);
    // Three rounds turn a leak of one object per reload into a difference of three. ReloadShaders
    // follows because it is a separate call that also replaces programs.
    for (int i = 0; i < 3; i++)
        Resources::I->Reload();
    Resources::I->ReloadShaders();
    EXPECT_EQ(CountLive(IsTexture), textures);
    EXPECT_EQ(CountLive(IsBuffer), buffers);
    EXPECT_EQ(CountLive(IsProgram), programs);
    EXPECT_EQ(CountLive(IsShader), shaders);
    Resources::I->FreeBuffer(vbo);
}

TEST_F(GlTest, AProgramWhoseRebuildFailsKeepsItsWorkingObjects)
{
    // The edit happens in the user folder over the shipped source, so the program (which stays
    // registered for the rest of the process) builds from the shipped file again afterwards.
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    // Allocated and not deleted, because the registry keeps the pointer and later reloads in this
    // process will use it.
    ColorProgram* program = new ColorProgram("shaders/color.vert", "shaders/color.frag");
    ASSERT_TRUE(program->Build());
    Resources::I->RegisterProgram("test-editable", program);
    GLuint working = program->mProgram;

    // The undeclared name and the missing semicolon make compiling fail. Every registered program
    // that uses this path meets the broken source in the next reload, so they too depend on failed
    // rebuilds keeping the old objects.
    files.Write("shaders/color.frag", "#version 120\nvoid main() { oops }\n");
    testing::internal::CaptureStderr();
    Resources::I->Reload();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("Shader Compile Errors in shaders/color.frag:"));
    EXPECT_EQ(program->mProgram, working);
    EXPECT_TRUE(glIsProgram(working));
    // An unchanged program name does not prove that it still draws, so a quad from 40 to 50 is
    // drawn with it and its centre is checked for magenta.
    Quad quad(Vector(40, 40), Vector(10, 10));
    program->VertexPointer(&quad);
    program->Use();
    program->SetColor(1, 0, 1, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(45, 45), 255, 0, 255));

    // With the override gone the lookup falls through to the shipped source. The rebuild now
    // succeeds, and the old program, kept until now, is replaced and deleted.
    std::remove(files.File("shaders/color.frag").c_str());
    Resources::I->Reload();
    EXPECT_NE(program->mProgram, working);
    EXPECT_FALSE(glIsProgram(working));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, ReloadShadersDeletesAndRebuildsEveryProgram)
{
    GLuint oldColor = gl_ColorProg->mProgram, oldButton = gl_ButtonProg->mProgram;
    // Makes the color program current, which is the harder case: GL keeps a deleted program alive
    // while it is in use, so the reload also has to stop using it.
    gl_ColorProg->Use();
    Resources::I->ReloadShaders();
    // A reused name would count as live here, so the check also requires that the rebuilt programs
    // have other names than the old ones.
    EXPECT_FALSE(glIsProgram(oldColor));
    EXPECT_FALSE(glIsProgram(oldButton));
    EXPECT_TRUE(glIsProgram(gl_ColorProg->mProgram));
    EXPECT_TRUE(glIsProgram(gl_ButtonProg->mProgram));
    DrawFilledRect(Vector(10, 10), Vector(10, 10), Color::Blue);
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(15, 15), 0, 0, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- Destruction

namespace
{
// Runs in the death-test child: a second manager with a buffer and a texture that keeps one
// reference, destroyed; then whether the buffer survived. Never returns.
[[noreturn]] void DestroyASecondManager()
{
    // The report goes to standard output; the death-test matcher reads standard error.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    static float data[4] = {1, 2, 3, 4};
    GLuint bufferId = 0;
    {
        // The _exit at the end runs no destructors, so the directory and the folder setting need
        // this inner block to be cleaned up.
        vktest::TempDir files;
        vktest::ConfigFolderScope userFolder(files.Path());
        files.Write("unreleased.png", SolidPng(1, 1, 1, 1, 1, 255));
        // This takes the place of the fixture's manager in Resources::I, but in the child process
        // alone, so the parent's manager is not affected.
        Resources* local = new Resources(); // publishes itself as Resources::I
        {
            TexRef held = local->LoadTexture("unreleased.png");
            // Loading gives one reference and this call a second. The handle drops one at the
            // closing brace, while the manager still exists, which leaves the 1 that the report
            // must name.
            local->AcquireTexture(*held); // one reference that nobody drops
        }
        // The buffer is deliberately not freed by this function, so if it is gone afterwards, the
        // destructor freed it. Its name is kept because the record goes with the manager.
        bufferId = local->CreateBuffer(data, 4)->id;
        delete local;
    }
    fprintf(stdout, "buffer still alive: %d\n", glIsBuffer(bufferId) ? 1 : 0);
    // _exit does not flush the standard streams, so without these calls buffered text could be
    // lost before the parent reads it.
    fflush(stdout);
    fflush(stderr);
    // The destructor leaves unreleased texture records alone by design; skip the leak check
    // at exit.
    _exit(0);
}
} // namespace

// Buffers go first, then the fonts, then the report of textures still referenced.
TEST_F(GlTest, DestructionFreesBuffersAndReportsUnreleasedTextures)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the fixture's setup again, so it has its own GL context, which is still there
    // after the manager is deleted and can answer for the buffer. Both messages and an exit code
    // of 0 are required.
    EXPECT_EXIT(DestroyASecondManager(), testing::ExitedWithCode(0),
                AllOf(HasSubstr("Unreleased Texture 'unreleased.png' with 1 references\n"),
                      HasSubstr("buffer still alive: 0\n")));
}
