// Property records: typed text conversions, the one-line form and its parse errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/properties.h"

namespace
{
// Runs a writer against an in-memory FILE and returns what it wrote.
template <typename Writer> std::string Written(Writer write)
{
    char* data = nullptr;
    size_t size = 0;
    // open_memstream sets data and size reliably only once the stream is flushed or closed, so
    // fclose has to come before both are read. The block it allocates belongs to the caller, hence
    // the free after the text has been copied out.
    FILE* file = open_memstream(&data, &size);
    write(file);
    fclose(file);
    std::string text(data, size);
    free(data);
    return text;
}

// A heap copy of exactly strlen + 1 bytes, so the sanitizer sees any read past its end.
std::unique_ptr<char[]> Buffer(const std::string& text)
{
    std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
    // The extra byte carries the terminator over, so the parser finds its end at the last byte of
    // the block.
    memcpy(buffer.get(), text.c_str(), text.size() + 1);
    return buffer;
}

// Stores the text unconverted under "k", so the typed getters can be fed spellings that no typed
// setter would write. Callers have to read the same key.
Properties WithText(const std::string& value)
{
    Properties p;
    p.Set("k", value);
    return p;
}
} // namespace

TEST(Properties, TypedSettersStoreTheirText)
{
    Properties p;
    p.Set("yes", true);
    p.Set("no", false);
    p.Set("int", -42);
    p.Set("half", 1.5f);
    // Floats keep six significant digits, as %g prints them: one third becomes 0.333333, and 1e7
    // has too many digits for plain notation and turns into 1e+07.
    p.Set("third", 1.0f / 3.0f);
    p.Set("big", 1e7f);
    p.Set("vec", Vector(1.5f, 2));
    p.Set("text", "plain words"); // a C string must stay a string, not become a bool
    EXPECT_EQ(p.GetString("yes", ""), "True");
    EXPECT_EQ(p.GetString("no", ""), "False");
    EXPECT_EQ(p.GetString("int", ""), "-42");
    EXPECT_EQ(p.GetString("half", ""), "1.5");
    EXPECT_EQ(p.GetString("third", ""), "0.333333");
    EXPECT_EQ(p.GetString("big", ""), "1e+07");
    EXPECT_EQ(p.GetString("vec", ""), "(1.5,2)");
    EXPECT_EQ(p.GetString("text", ""), "plain words");
    EXPECT_EQ(p.GetSize(), 8);
}

TEST(Properties, SetAndAddReplace)
{
    Properties p;
    p.Add("k", "1");
    p.Set("k", "2");
    EXPECT_EQ(p.GetString("k", ""), "2");
    // Add on a name already present behaves like Set: the value changes and the size stays 1.
    p.Add("k", "3");
    EXPECT_EQ(p.GetString("k", ""), "3");
    EXPECT_EQ(p.GetSize(), 1);
}

TEST(Properties, GetIntCases)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    // The default is -1, so an expected -1 means the text was refused. Reading stops at the first
    // character that doesn't fit, which makes "0x10" a 0. A sign counts towards the ten
    // characters: "-123456789012" leaves the minus and nine digits, -123456789.
    const Case cases[] = {
        {"75", 75},
        {"75abc", 75},
        {"abc", -1},
        {"", -1},
        {"  -12", -12},
        {"+7", 7},
        {"12345678901", 1234567890}, // only the first ten characters are read
        {"-123456789012", -123456789},
        {"2147483647", 2147483647},
        {"9999999999", -1}, // ten digits that do not fit an int are refused, not wrapped
        {"0x10", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithText(c.text).GetInt("k", -1), c.expected) << "text '" << c.text << "'";
    EXPECT_EQ(Properties().GetInt("missing", 5), 5);
}

TEST(Properties, GetBoolCases)
{
    struct Case
    {
        const char* text;
        bool defaultValue;
        bool expected;
    };
    // Four spellings are accepted, and their rows use the opposite default, so a value that was
    // really parsed can't be mistaken for the fallback. The other rows expect the default back:
    // different capitals, a digit, empty text and even one trailing space are refused.
    const Case cases[] = {
        {"True", false, true},  {"true", false, true},  {"False", true, false},
        {"false", true, false}, {"TRUE", false, false}, {"FALSE", true, true},
        {"1", false, false},    {"", true, true},       {"True ", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithText(c.text).GetBool("k", c.defaultValue), c.expected)
            << "text '" << c.text << "'";
    Properties p;
    p.Set("flag", true);
    EXPECT_TRUE(p.GetBool("flag", false));
}

TEST(Properties, GetFloatCases)
{
    EXPECT_FLOAT_EQ(WithText("2.5").GetFloat("k", -1), 2.5f);
    // As with ints, a valid start is enough and the rest is ignored; the default comes back only
    // when no number can be read at the front.
    EXPECT_FLOAT_EQ(WithText("2.5x").GetFloat("k", -1), 2.5f);
    EXPECT_FLOAT_EQ(WithText(" -1e3").GetFloat("k", -1), -1000.0f);
    EXPECT_FLOAT_EQ(WithText("x").GetFloat("k", -1), -1.0f);
    EXPECT_FLOAT_EQ(Properties().GetFloat("k", 4), 4.0f);
    Properties p;
    // 0.125 fits within six significant digits, so it survives the trip through text unchanged.
    p.Set("f", 0.125f);
    EXPECT_FLOAT_EQ(p.GetFloat("f", 0), 0.125f);
}

TEST(Properties, VectorRoundTripAndHalfParsedText)
{
    Properties p;
    p.Set("v", Vector(-3.25f, 7));
    EXPECT_EQ(p.GetVector("v", Vector(0, 0)), Vector(-3.25f, 7));

    // x parses, y does not: false, yet x has been written.
    Vector out(9, 8);
    EXPECT_FALSE(WithText("(3,x)").TryGetVector("k", &out));
    EXPECT_EQ(out, Vector(3, 8));
    // GetVector shows the same partial write: the result mixes the parsed x, 3, with the default's
    // y, 8, instead of being the whole default (9,8).
    EXPECT_EQ(WithText("(3,x)").GetVector("k", Vector(9, 8)), Vector(3, 8));

    // Each of these fails before x is read, through a missing parenthesis or a bad first number,
    // so nothing is written at all, unlike "(3,x)".
    const char* refused[] = {"(x,1)", "1,2", "", "(,2)"};
    for (const char* text : refused)
    {
        Vector untouched(9, 8);
        EXPECT_FALSE(WithText(text).TryGetVector("k", &untouched)) << text;
        EXPECT_EQ(untouched, Vector(9, 8)) << text;
    }
}

TEST(Properties, TryGetWritesOutOnlyOnSuccess)
{
    Properties p;
    p.Set("word", "abc");
    // The starting values differ from what a failed conversion might leave behind, such as 0 or
    // false, so a stray write would show.
    int i = 11;
    bool b = true;
    float f = 2.0f;
    std::string s = "keep";
    EXPECT_FALSE(p.TryGetInt("word", &i));
    EXPECT_FALSE(p.TryGetBool("word", &b));
    EXPECT_FALSE(p.TryGetFloat("word", &f));
    EXPECT_FALSE(p.TryGetString("missing", &s));
    EXPECT_FALSE(p.TryGetInt("missing", &i));
    EXPECT_EQ(i, 11);
    EXPECT_TRUE(b);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(s, "keep");
    // Any stored text is a valid string, so the string getter fails only for a missing name.
    EXPECT_TRUE(p.TryGetString("word", &s));
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(p.GetString("missing", "fallback"), "fallback");
}

TEST(Properties, CopiesAreIndependent)
{
    Properties a;
    a.Set("k", "1");
    Properties b = a;
    b.Set("k", "2");
    // The map is a copy, so the item added to it must not turn up in a, whose size is checked
    // below.
    std::map<std::string, std::string> items = a.GetItems();
    items["other"] = "x";
    EXPECT_EQ(a.GetString("k", ""), "1");
    EXPECT_EQ(a.GetSize(), 1);
    EXPECT_EQ(b.GetString("k", ""), "2");
    EXPECT_EQ(Properties::Empty.GetSize(), 0);
}

TEST(PropertiesText, ParsesBareQuotedAndEmptyValues)
{
    Properties p;
    // A space right after the equals sign gives c an empty value. The same form at the very end of
    // the text is an error, see the malformed cases.
    auto text = Buffer("  a=1 b=\"two words\" c= d=4");
    EXPECT_TRUE(p.AddFromString(text.get()));
    EXPECT_EQ(p.GetItems(), (std::map<std::string, std::string>{
                                {"a", "1"}, {"b", "two words"}, {"c", ""}, {"d", "4"}}));
}

TEST(PropertiesText, LineEndsAndQuotedLineBreaks)
{
    Properties p;
    // Outside quotes, carriage returns and line feeds separate items just as spaces do; inside
    // quotes the line feed is part of the value.
    auto text = Buffer("a=1\r\nb=\"x\ny\" c=3 \r\n");
    EXPECT_TRUE(p.AddFromString(text.get()));
    EXPECT_EQ(p.GetItems(),
              (std::map<std::string, std::string>{{"a", "1"}, {"b", "x\ny"}, {"c", "3"}}));

    Properties none;
    auto blank = Buffer("   ");
    EXPECT_TRUE(none.AddFromString(blank.get()));
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(PropertiesText, RepeatedNameReplaces)
{
    Properties p;
    p.Set("a", "old");
    // The last value wins, both over the earlier one in the same text and over the one set before
    // parsing.
    auto text = Buffer("a=1 a=2");
    EXPECT_TRUE(p.AddFromString(text.get()));
    EXPECT_EQ(p.GetString("a", ""), "2");
    EXPECT_EQ(p.GetSize(), 1);
}

TEST(PropertiesText, MalformedTextIsLoggedAndReturnsFalse)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The reported buffer begins at the fault: at the name when the name is bad, after the equals
    // sign or the opening quote when the value is. "b c" gets the extra line because a space
    // precedes the next equals sign, while "bogus" has no equals sign at all.
    const Case cases[] = {
        {"a=1 b c=2", "Property parsing error\nproperty name cannot contain spaces\n"
                      "buffer contents: 'b c=2'\n\n"},
        {"a=1 bogus", "Property parsing error\nbuffer contents: 'bogus'\n\n"},
        {"a=1 b=", "Property parsing error\nproperty name: 'b'\nbuffer contents: ''\n\n"},
        {"a=1 b=\"open end",
         "Property parsing error\nproperty name: 'b'\nbuffer contents: 'open end'\n\n"},
        {"a=1 b=\"", "Property parsing error\nproperty name: 'b'\nbuffer contents: ''\n\n"},
    };
    for (const Case& c : cases)
    {
        Properties p;
        auto text = Buffer(c.text);
        // Only one stderr capture may be active at a time, so each round ends its own before the
        // next begins.
        testing::internal::CaptureStderr();
        bool ok = p.AddFromString(text.get());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(err, c.message) << c.text;
        // What came before the fault stays.
        EXPECT_EQ(p.GetItems(), (std::map<std::string, std::string>{{"a", "1"}})) << c.text;
    }
}

TEST(PropertiesText, WriteSortsAndQuotesValuesWithSpaces)
{
    Properties p;
    p.Set("y", 1);
    p.Set("x", "a b");
    p.Set("empty", "");
    // Items come out in name order, not in the order they were set. An empty value gets no quotes,
    // and no space follows the last item.
    EXPECT_EQ(Written([&](FILE* f) { p.Write(f); }), "empty= x=\"a b\" y=1");
    EXPECT_EQ(Written([](FILE* f) { Properties().Write(f); }), "");
}

TEST(PropertiesText, WriteThenParseGivesTheSameItems)
{
    Properties p;
    p.Set("name", "two words here");
    p.Set("flag", false);
    p.Set("pos", Vector(0.5f, -2));
    // This name sorts first, so a space follows its empty value in the written line, which the
    // parser needs. The value "a=b" checks that a name ends at the first equals sign.
    p.Set("blank", "");
    p.Set("eq", "a=b");
    std::string line = Written([&](FILE* f) { p.Write(f); });
    Properties back;
    auto text = Buffer(line);
    EXPECT_TRUE(back.AddFromString(text.get())) << line;
    EXPECT_EQ(back.GetItems(), p.GetItems()) << line;
}

TEST(PropertiesText, ReadStopsAtEmptyLineAndKeepsGoodLines)
{
    // The bad line is logged and skipped, and c=3 is still read. The empty line ends the record,
    // so d=4 is left out.
    std::istringstream in("a=1 b=2\nbad\nc=3\n\nd=4\n");
    testing::internal::CaptureStderr();
    Properties p = Properties::Read(in);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.GetItems(),
              (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    EXPECT_EQ(err, "Property parsing error\nbuffer contents: 'bad'\n\n");

    // A last line without a line feed still counts, and an empty stream gives an empty record.
    std::istringstream lastLine("k=v");
    EXPECT_EQ(Properties::Read(lastLine).GetString("k", ""), "v");
    std::istringstream nothing("");
    EXPECT_EQ(Properties::Read(nothing).GetSize(), 0);
}

TEST(PropertiesText, ReadCutsLongLinesAt99Characters)
{
    // The line is 122 characters long; 99 are kept, and "k=" takes two of them, leaving 97.
    // Reading also ends at the cut, so the next line never arrives.
    std::string value(120, 'x');
    std::istringstream in("k=" + value + "\nnext=1\n");
    Properties p = Properties::Read(in);
    EXPECT_EQ(p.GetString("k", ""), std::string(97, 'x'));
    EXPECT_EQ(p.GetString("next", "unread"), "unread");
}

TEST(SerializedObject, WritesNameAndItemsAsOneLine)
{
    // Without items there is no space after the name, and an object without a name still writes
    // its line feed.
    EXPECT_EQ(Written([](FILE* f) { SerializedObject("door", Properties()).Write(f); }), "door\n");
    EXPECT_EQ(Written([](FILE* f) { SerializedObject().Write(f); }), "\n");

    Properties p;
    p.Set("open", true);
    p.Set("label", "front door");
    SerializedObject object("door", p);
    p.Set("open", false); // the object holds its own copy
    // label comes before open because items are sorted by name, and open is still True, its value
    // when the object was built.
    EXPECT_EQ(Written([&](FILE* f) { object.Write(f); }), "door label=\"front door\" open=True\n");
}
