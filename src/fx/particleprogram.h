// The point-sprite shader program that every particle effect draws through.
#pragma once

#include "render/gprogram.h"

// Draws GL points sized and coloured per vertex, textured over each point sprite. Created and
// registered as "ParticleEffect" by the first effect; all effects share it.
class ParticleProgram : public GProgram
{
public:
    ParticleProgram(const char* vertexPath, const char* fragmentPath);
    ~ParticleProgram() override;
    // Enables shader point sizes and point sprites, makes the program current, enables the
    // three attribute arrays and uploads the current model-view-projection matrix.
    void Use() override;
    // Disables the arrays, stops using the program, restores premultiplied blending and turns
    // point sprites and shader point sizes off again.
    void Unuse() override;
    // Compiles and links, then looks up u_mvp, a_position, a_size and a_color; true only when
    // all four exist.
    bool Build() override;

    // a_position: 2 signed shorts per vertex, not normalised; stride in bytes.
    void VertexPointer(void* data, int stride);
    // a_size: 1 signed short, the point size in pixels.
    void SizePointer(void* data, int stride);
    // a_color: 4 unsigned bytes, not normalised, so the shader sees 0 to 255.
    void ColorPointer(void* data, int stride);

    int mMvpLoc = -1;
    int mPositionLoc = -1;
    int mSizeLoc = -1;
    int mColorLoc = -1;
};
