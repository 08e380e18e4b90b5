// The fixed-depth model-view and projection stacks: depth limits, copies on push, pops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "render/glstate.h"

using ::testing::HasSubstr;

namespace
{
// Each test starts from a fresh stack, whatever an earlier test in the process left.
void ResetStacks()
{
    // The stacks are globals that outlive a test. Only entry 0 is reset; older values above it do
    // not matter, because a push overwrites the entry it moves to.
    gl_modelview = &m_modelview_matrix[0];
    gl_projection = &m_projection_matrix[0];
    Matrix::loadIdentity(gl_modelview);
    Matrix::loadIdentity(gl_projection);
}

// One row describes one stack, so that each test runs the same steps on both.
struct StackCase
{
    const char* name;
    Matrix* (*push)();
    void (*pop)();
    // The address of the global pointer, not its value: *top read after a push or pop gives the
    // current entry.
    Matrix** top;
    Matrix* storage;
    const char* fullReport;
    const char* emptyReport;
};

// The reports name the limits: index 15 is the last entry, where a push must fail, and index 0 the
// first, where a pop must fail.
const StackCase kStacks[] = {
    {"modelview", gl_PushModelView, gl_PopModelView, &gl_modelview, m_modelview_matrix,
     "Assertion 'gl_modelview != &m_modelview_matrix[15]' failed at src/glstate:",
     "Assertion 'gl_modelview != &m_modelview_matrix[0]' failed at src/glstate:"},
    {"projection", gl_PushProjection, gl_PopProjection, &gl_projection, m_projection_matrix,
     "Assertion 'gl_projection != &m_projection_matrix[15]' failed at src/glstate:",
     "Assertion 'gl_projection != &m_projection_matrix[0]' failed at src/glstate:"},
};
} // namespace

TEST(GlState, FifteenPushesReachTheLastEntry)
{
    for (const StackCase& stack : kStacks)
    {
        ResetStacks();
        // The stack starts on entry 0, so 15 pushes use up the 16 entries.
        for (int i = 1; i <= 15; i++)
        {
            Matrix* top = stack.push();
            EXPECT_EQ(top, &stack.storage[i]) << stack.name << " push " << i;
            EXPECT_EQ(*stack.top, top) << stack.name;
        }
        for (int i = 14; i >= 0; i--)
        {
            stack.pop();
            EXPECT_EQ(*stack.top, &stack.storage[i]) << stack.name << " pop to " << i;
        }
    }
}

TEST(GlStateDeathTest, SixteenthPushIsABrokenInvariant)
{
    for (const StackCase& stack : kStacks)
    {
        ResetStacks();
        for (int i = 0; i < 15; i++)
            stack.push();
        // The death test runs the push in a child process, so the stack in this process stays at
        // entry 15. The expected text stops at the colon, which leaves the rest of the message
        // free to change.
        EXPECT_DEATH(stack.push(), HasSubstr(stack.fullReport)) << stack.name;
    }
}

TEST(GlStateDeathTest, PopOfTheFirstEntryIsABrokenInvariant)
{
    for (const StackCase& stack : kStacks)
    {
        ResetStacks();
        EXPECT_DEATH(stack.pop(), HasSubstr(stack.emptyReport)) << stack.name;
        // After a push and a pop the stack is back at entry 0, and popping again still fails.
        stack.push();
        stack.pop();
        EXPECT_DEATH(stack.pop(), HasSubstr(stack.emptyReport)) << stack.name;
    }
}

TEST(GlState, PushedEntryIsAnIndependentCopy)
{
    for (const StackCase& stack : kStacks)
    {
        ResetStacks();
        Matrix* below = *stack.top;
        Matrix::translate(below, 5, 6, 0);
        // A copy by value; below itself points into the live stack and could not show a change.
        Matrix saved = *below;

        Matrix* top = stack.push();
        for (int i = 0; i < 16; i++)
            EXPECT_EQ((*top)[i], saved[i]) << stack.name << " element " << i;

        Matrix::scale(top, 2, 3, 1);
        Matrix::translate(top, 7, 8, 0);
        // Element 12 is the x translation. It was 5, and scaling by 2 before moving by 7 makes it
        // 5 + 2 * 7 = 19.
        EXPECT_NE((*top)[12], saved[12]);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ((*below)[i], saved[i]) << stack.name << " element " << i;

        stack.pop();
        EXPECT_EQ(*stack.top, below);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ((**stack.top)[i], saved[i]) << stack.name << " element " << i;
    }
}

TEST(GlState, ModelViewProjectionIsProjectionTimesModelView)
{
    ResetStacks();
    // Bottom is 768 and top is 0, so y runs downwards as in window pixels.
    Matrix::ortho(gl_projection, 0, 1280, 768, 0, -1, 1);
    Matrix::translate(gl_modelview, 100, 50, 0);
    Matrix::scale(gl_modelview, 2, 2, 1);
    Matrix mvp;
    gl_GetModelViewProjection(&mvp);
    // The model point (10, 20) lands at window pixel (120, 90): clip x = 120 / 640 - 1,
    // clip y = 1 - 90 / 384.
    float x = mvp[0] * 10 + mvp[4] * 20 + mvp[12];
    float y = mvp[1] * 10 + mvp[5] * 20 + mvp[13];
    EXPECT_FLOAT_EQ(x, 120.0f / 640.0f - 1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f - 90.0f / 384.0f);
}
