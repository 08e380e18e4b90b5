// Matrix operations in element-index form, so that they read the same as OpenGL's layout.
#include "render/matrix.h"

#include <cmath>

#include "core/vkassert.h"

void Matrix::loadIdentity(Matrix* m)
{
    for (float& e : m->m)
        e = 0;
    m->m[0] = m->m[5] = m->m[10] = m->m[15] = 1;
}

// The product is collected in tmp because rotate and ortho pass m as both out and b; writing
// straight to out would overwrite elements still to be read.
void Matrix::multiply(Matrix* out, const Matrix* a, const Matrix* b)
{
    Matrix tmp;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            tmp.m[i * 4 + j] =
                a->m[i * 4 + 0] * b->m[0 * 4 + j] + a->m[i * 4 + 1] * b->m[1 * 4 + j] +
                a->m[i * 4 + 2] * b->m[2 * 4 + j] + a->m[i * 4 + 3] * b->m[3 * 4 + j];
    *out = tmp;
}

// Only the fourth column of m * T differs from m, so the full product is skipped. The offset is in
// m's own axes: with an x scale of 2 already in m, tx = 3 adds 6 to element 12.
void Matrix::translate(Matrix* m, float tx, float ty, float tz)
{
    for (int j = 0; j < 4; j++)
        m->m[12 + j] += m->m[j] * tx + m->m[4 + j] * ty + m->m[8 + j] * tz;
}

void Matrix::scale(Matrix* m, float sx, float sy, float sz)
{
    for (int j = 0; j < 4; j++)
    {
        m->m[j] *= sx;
        m->m[4 + j] *= sy;
        m->m[8 + j] *= sz;
    }
}

void Matrix::rotate(Matrix* m, float angle, float x, float y, float z)
{
    float s = sinf(angle);
    float c = cosf(angle);
    float k = 1 - c;
    float len = sqrtf(x * x + y * y + z * z);
    if (len != 0 && len != 1)
    {
        x /= len;
        y /= len;
        z /= len;
    }
    // The constructor zeroes r, so only the 3 x 3 part and the corner need setting. A quarter turn
    // about +z gives r.m[1] = -1 and r.m[4] = 1, taking +x to -y, the opposite sense to glRotatef.
    Matrix r;
    r.m[0] = k * x * x + c;
    r.m[1] = k * x * y - z * s;
    r.m[2] = k * z * x + y * s;
    r.m[4] = k * x * y + z * s;
    r.m[5] = k * y * y + c;
    r.m[6] = k * y * z - x * s;
    r.m[8] = k * z * x - y * s;
    r.m[9] = k * y * z + x * s;
    r.m[10] = k * z * z + c;
    r.m[15] = 1;
    multiply(m, &r, m);
}

void Matrix::ortho(Matrix* m, float left, float right, float bottom, float top, float nearZ,
                   float farZ)
{
    // Extents may be negative: bottom = 600, top = 0 gives o.m[13] = 1, so y = 0 maps to 1 and y =
    // 600 to -1.
    float deltaX = right - left;
    float deltaY = top - bottom;
    float deltaZ = farZ - nearZ;
    VK_ASSERT(!((deltaX == 0) || (deltaY == 0) || (deltaZ == 0)));
    Matrix o;
    loadIdentity(&o);
    o.m[0] = 2 / deltaX;
    o.m[12] = -(right + left) / deltaX;
    o.m[5] = 2 / deltaY;
    o.m[13] = -(top + bottom) / deltaY;
    o.m[10] = -2 / deltaZ;
    o.m[14] = -(nearZ + farZ) / deltaZ;
    multiply(m, &o, m);
}
