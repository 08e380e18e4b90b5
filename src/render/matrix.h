// A 4 x 4 float matrix in OpenGL's column-major layout, with the transforms that draw code
// applies to the matrix stack tops.
#pragma once

// Element index = column * 4 + row; the translation sits in elements 12, 13 and 14.
struct Matrix
{
    float m[16];

    // All zeros, not the identity.
    Matrix() : m{} {}
    Matrix& operator=(const Matrix& other) = default;
    Matrix(const Matrix& other) = default;

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    static void loadIdentity(Matrix* m);
    // out[i*4+j] = sum_k a[i*4+k] * b[k*4+j]; in column-major terms out = b * a. out may alias.
    static void multiply(Matrix* out, const Matrix* a, const Matrix* b);
    // m := m * T
    static void translate(Matrix* m, float tx, float ty, float tz);
    // m := m * S
    static void scale(Matrix* m, float sx, float sy, float sz);
    // m := m * R, angle in radians about the axis (normalised unless of length 0 or 1).
    static void rotate(Matrix* m, float angle, float x, float y, float z);
    // m := m * O; a zero extent on any axis is a broken invariant.
    static void ortho(Matrix* m, float left, float right, float bottom, float top, float nearZ,
                      float farZ);
};
