// Decoding UTF-8 into code points by the table of well-formed byte sequences: the first
// continuation byte's range depends on the lead byte, which rules out overlong forms,
// surrogates and values above U+10FFFF without decoding them first.
#include "text/utf8.h"

char32_t utf8_DecodeNext(const char* text, size_t length, size_t* index)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = *index;
    const unsigned char lead = bytes[i++];
    if (lead < 0x80)
    {
        *index = i;
        return lead;
    }
    int more = 0;                          // continuation bytes still to come
    char32_t code = 0;                     // the bits read so far
    unsigned char low = 0x80, high = 0xBF; // the range of the next continuation byte
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        more = 1;
        code = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        more = 2;
        code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // below it the value would fit in two bytes
        else if (lead == 0xED)
            high = 0x9F; // above it, a surrogate
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        more = 3;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // below it the value would fit in three bytes
        else if (lead == 0xF4)
            high = 0x8F; // above it, beyond U+10FFFF
    }
    else
    {
        // A continuation byte with no lead, C0 and C1 (only ever overlong), F5 to FF.
        *index = i;
        return kUtf8Invalid;
    }
    for (; more > 0; more--)
    {
        // The offending byte is not consumed: it may start the next character.
        if (i >= length || bytes[i] < low || bytes[i] > high)
        {
            *index = i;
            return kUtf8Invalid;
        }
        code = (code << 6) | (bytes[i] & 0x3F);
        i++;
        low = 0x80;
        high = 0xBF;
    }
    *index = i;
    return code;
}
