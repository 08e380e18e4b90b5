// The engine's assertion: a broken invariant is reported through Platform::ReportFailure,
// which logs it and aborts.
#pragma once

#include "core/platform.h"

// Each source file is compiled with VK_FILE set to its path from the project root without the
// extension ("src/system"); files built elsewhere fall back to the compiler's file name.
#ifndef VK_FILE
#define VK_FILE __FILE__
#endif

// Reports the expression text when the condition is false.
#define VK_ASSERT(condition)                                                                       \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
            Platform::ReportFailure(#condition, VK_FILE, __LINE__, __func__);                      \
    } while (0)

// Reports a broken invariant with a text of its own instead of the expression.
#define VK_ASSERT_MSG(condition, text)                                                             \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
            Platform::ReportFailure(text, VK_FILE, __LINE__, __func__);                            \
    } while (0)

// An unconditional failure with the given text.
#define VK_FAIL(text) Platform::ReportFailure(text, VK_FILE, __LINE__, __func__)
