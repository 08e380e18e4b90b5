// Decoding UTF-8 text into code points for the text layout, with malformed bytes reported
// rather than guessed at.
#pragma once

#include <cstddef>

// What utf8_DecodeNext gives for a malformed sequence: no code point, so no font lists it.
constexpr char32_t kUtf8Invalid = 0xFFFFFFFF;

// Decodes the character that starts at text[*index] (*index < length) and moves *index past
// it. A malformed sequence (a stray continuation byte, a lead byte that no character starts
// with, a sequence cut off by another byte or by the end, an overlong form, a surrogate, a
// value above U+10FFFF) gives kUtf8Invalid and moves past its longest prefix that could have
// begun a character, at least one byte, so the next call resynchronises at the following one.
char32_t utf8_DecodeNext(const char* text, size_t length, size_t* index);
