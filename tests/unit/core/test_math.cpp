// Math value types: the check values the rest of the program depends on.
#include <gtest/gtest.h>

#include <cmath>

#include "core/mathtypes.h"
#include "render/matrix.h"

namespace
{
// Applies a column-major matrix to the point (x, y, 0, 1).
Vector Apply(const Matrix& m, float x, float y)
{
    // With z at 0 the third column plays no part, so it is left out. The bottom row gives w, and
    // dividing by it keeps the result right for a projection too; where that row is 0, 0, 0, 1 the
    // division changes nothing.
    float w = m[3] * x + m[7] * y + m[15];
    return Vector((m[0] * x + m[4] * y + m[12]) / w, (m[1] * x + m[5] * y + m[13]) / w);
}

Matrix Identity()
{
    Matrix m;
    Matrix::loadIdentity(&m);
    return m;
}

void ExpectMatrixNear(const Matrix& a, const Matrix& b)
{
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(a[i], b[i], 1e-5f) << "element " << i;
}
} // namespace

// Both checks run at compile time, so a member added to either type stops the build instead of
// shifting the floats that GL reads.
static_assert(sizeof(Quad) == 8 * sizeof(float), "a Quad is handed to GL as 8 floats");
static_assert(sizeof(Color) == 4 * sizeof(float), "a Color is uploaded as 4 floats");

TEST(Vector, LengthAndNormalisation)
{
    EXPECT_FLOAT_EQ(Vector(3, 4).GetLength(), 5);
    EXPECT_EQ(Vector(0, 0).GetNormalizedOrZero(), Vector(0, 0));
    Vector n = Vector(3, 4).GetNormalizedOrZero();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    // Plain normalising divides by the length, and 0 / 0 is NaN. Callers whose vector may be zero
    // need GetNormalizedOrZero.
    EXPECT_TRUE(std::isnan(Vector(0, 0).GetNormalized().x));
}

TEST(Vector, ArithmeticAndNormals)
{
    Vector a(1, 2), b(3, 5);
    EXPECT_EQ(a + b, Vector(4, 7));
    EXPECT_EQ(b - a, Vector(2, 3));
    EXPECT_EQ(a * 2, Vector(2, 4));
    EXPECT_EQ(b / 2, Vector(1.5f, 2.5f));
    EXPECT_EQ(a * b, Vector(3, 10));
    EXPECT_FLOAT_EQ(a.GetDotProduct(b), 13);
    Vector c = a;
    c += b;
    c -= Vector(1, 1);
    c *= 2;
    // Step by step: (1, 2) + (3, 5) = (4, 7), less (1, 1) = (3, 6), doubled = (6, 12).
    EXPECT_EQ(c, Vector(6, 12));
    // With y down, left of someone moving right is up the screen.
    EXPECT_EQ(Vector(1, 0).GetLeftHandNormal(), Vector(0, -1));
    EXPECT_EQ(Vector(1, 0).GetRightHandNormal(), Vector(0, 1));
}

TEST(Vector, ExactComparisonAndNaN)
{
    EXPECT_TRUE(Vector(0.1f, 0.2f) == Vector(0.1f, 0.2f));
    Vector nan(std::nanf(""), 0);
    // One NaN component is enough to make a vector unequal to itself.
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
}

TEST(Rectangle, BorderIsOutside)
{
    Rectangle r(Vector(0, 0), Vector(10, 10));
    struct Case
    {
        Vector p;
        bool inside;
    } cases[] = {{{0, 5}, false},  {{10, 5}, false}, {{5, 0}, false},
                 {{5, 10}, false}, {{5, 5}, true},   {{0.01f, 9.99f}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Matrix, DefaultIsZeroAndIdentity)
{
    Matrix zero;
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(zero[i], 0);
    Matrix id = Identity();
    // The diagonal of a 4x4 matrix sits at elements 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(id[i], (i % 5 == 0) ? 1 : 0);
}

TEST(Matrix, TranslateInScaledFrame)
{
    Matrix m = Identity();
    Matrix::translate(&m, 5, 6, 0);
    EXPECT_EQ(m[12], 5);
    EXPECT_EQ(m[13], 6);
    Matrix s = Identity();
    Matrix::scale(&s, 2, 2, 1);
    Matrix::translate(&s, 5, 6, 0);
    // The offset is measured in the frame already scaled: 5 * 2 = 10 and 6 * 2 = 12. Point (1, 1)
    // then lands on (2 + 10, 2 + 12).
    EXPECT_EQ(s[12], 10);
    EXPECT_EQ(s[13], 12);
    EXPECT_EQ(Apply(s, 1, 1), Vector(12, 14));
}

TEST(Matrix, OrthoMapsWindowCorners)
{
    Matrix m = Identity();
    // Bottom is 768 and top is 0, which turns y over: window y 0 maps to +1 and 768 to -1.
    Matrix::ortho(&m, 0, 1280, 768, 0, -1, 1);
    Vector tl = Apply(m, 0, 0), br = Apply(m, 1280, 768);
    EXPECT_FLOAT_EQ(tl.x, -1);
    EXPECT_FLOAT_EQ(tl.y, 1);
    EXPECT_FLOAT_EQ(br.x, 1);
    EXPECT_FLOAT_EQ(br.y, -1);
}

TEST(MatrixDeathTest, OrthoWithZeroExtent)
{
    Matrix m = Identity();
    // Left and right are both 0, so deltaX is 0 and the assertion fires. The pattern leaves the
    // source line number open.
    EXPECT_DEATH(Matrix::ortho(&m, 0, 0, 768, 0, -1, 1),
                 "Assertion '!\\(\\(deltaX == 0\\) \\|\\| \\(deltaY == 0\\) \\|\\| \\(deltaZ == "
                 "0\\)\\)' failed at src/matrix:[0-9]+ in ortho");
}

TEST(Matrix, RotateSenseAndAxisNormalisation)
{
    float a = 0.7f;
    Matrix m = Identity();
    Matrix::rotate(&m, a, 0, 0, 1);
    Vector p = Apply(m, 1, 0);
    EXPECT_NEAR(p.x, cosf(a), 1e-6f);
    EXPECT_NEAR(p.y, -sinf(a), 1e-6f);

    Matrix longAxis = Identity();
    Matrix::rotate(&longAxis, a, 0, 0, 2);
    ExpectMatrixNear(longAxis, m);

    // A sprite drawn facing +x, turned by atan2(-dir.y, dir.x), faces dir on the y-down screen.
    Vector dir(0, 1);
    Matrix face = Identity();
    // For dir (0, 1) the angle is atan2(-1, 0), a quarter turn backwards, and (cos, -sin) of that
    // is (0, 1).
    Matrix::rotate(&face, atan2f(-dir.y, dir.x), 0, 0, 1);
    Vector f = Apply(face, 1, 0);
    EXPECT_NEAR(f.x, dir.x, 1e-6f);
    EXPECT_NEAR(f.y, dir.y, 1e-6f);
}

TEST(Matrix, MultiplyAliasing)
{
    Matrix m = Identity();
    Matrix::rotate(&m, 0.3f, 0, 0, 1);
    Matrix::translate(&m, 3, 4, 0);
    Matrix expected;
    Matrix copy = m;
    Matrix::multiply(&expected, &copy, &copy);
    // The output is also both inputs here. The product must not overwrite elements it still has to
    // read; the separate copy above gives the value to compare with.
    Matrix::multiply(&m, &m, &m);
    ExpectMatrixNear(m, expected);
    // In column-major terms multiply(out, a, b) = b * a: T then S differs from S then T.
    Matrix t = Identity(), s = Identity(), ts;
    Matrix::translate(&t, 1, 0, 0);
    Matrix::scale(&s, 2, 2, 1);
    Matrix::multiply(&ts, &t, &s); // s * t: translate first, then scale
    // The origin moves to (1, 0) and is then doubled to (2, 0). The other order would leave it at
    // (1, 0).
    EXPECT_EQ(Apply(ts, 0, 0), Vector(2, 0));
}
