// The small float value types shared by the whole program: Vector, Quad, Color, Rectangle.
#pragma once

#include <cmath>

// A 2D float vector: positions, sizes, directions and texture coordinates.
struct Vector
{
    float x;
    float y;

    constexpr Vector() : x(0), y(0) {}
    constexpr Vector(float x_, float y_) : x(x_), y(y_) {}

    Vector operator+(const Vector& v) const { return Vector(x + v.x, y + v.y); }
    Vector operator-(const Vector& v) const { return Vector(x - v.x, y - v.y); }
    Vector operator*(float s) const { return Vector(x * s, y * s); }
    // No test for s = 0: IEEE rules apply.
    Vector operator/(float s) const { return Vector(x / s, y / s); }
    // Componentwise product.
    Vector operator*(const Vector& v) const { return Vector(x * v.x, y * v.y); }
    Vector& operator+=(const Vector& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector& operator-=(const Vector& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact float comparison, no tolerance.
    bool operator==(const Vector& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector& v) const { return !(*this == v); }

    float GetLength() const { return sqrtf(x * x + y * y); }
    // No test for a zero length; use GetNormalizedOrZero where that can happen.
    Vector GetNormalized() const
    {
        float len = GetLength();
        return Vector(x / len, y / len);
    }
    Vector GetNormalizedOrZero() const
    {
        float len = GetLength();
        if (len == 0)
            return Vector(0, 0);
        return Vector(x / len, y / len);
    }
    // With y down, the normal to the left of someone moving along the vector.
    Vector GetLeftHandNormal() const { return Vector(y, -x); }
    // With y down, the normal to the right.
    Vector GetRightHandNormal() const { return Vector(-y, x); }
    float GetDotProduct(const Vector& v) const { return x * v.x + y * v.y; }

    static const Vector Zero;
    static const Vector XAxis;
    static const Vector YAxis;
};

// The corners of an axis-aligned rectangle in triangle-strip order: top-left, top-right,
// bottom-left, bottom-right. Laid out as 8 consecutive floats for GL.
struct Quad
{
    Vector v[4];

    constexpr Quad() : v{} {}
    constexpr Quad(Vector position, Vector size)
        : v{position, Vector(position.x + size.x, position.y),
            Vector(position.x, position.y + size.y),
            Vector(position.x + size.x, position.y + size.y)}
    {
    }
    // Argument order is top, left, right, bottom (atlas rectangles are written this way).
    constexpr Quad(float top, float left, float right, float bottom)
        : v{Vector(left, top), Vector(right, top), Vector(left, bottom), Vector(right, bottom)}
    {
    }
    constexpr Quad(Vector topLeft, Vector topRight, Vector bottomLeft, Vector bottomRight)
        : v{topLeft, topRight, bottomLeft, bottomRight}
    {
    }

    static const Quad Zero;
    static const Quad One;
    static const Quad CenterOne;
};

// RGBA colour, nominally 0 to 1 per channel; four consecutive floats.
struct Color
{
    float r;
    float g;
    float b;
    float a;

    constexpr Color() : r(1), g(1), b(1), a(1) {}
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    static const Color White;
    static const Color Black;
    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color Yellow;
    static const Color Orange;
};

// Position (top-left) and size, with a point test whose border lies outside.
struct Rectangle
{
    Vector position;
    Vector size;

    constexpr Rectangle() {}
    constexpr Rectangle(Vector position_, Vector size_) : position(position_), size(size_) {}

    // Strict on all four sides: points on the border are outside.
    bool contains(Vector p) const
    {
        return position.x < p.x && p.x < position.x + size.x && position.y < p.y &&
               p.y < position.y + size.y;
    }
};
