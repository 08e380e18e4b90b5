// PLACEHOLDER until the shader programs are written: no programs are built yet.
#include "gprogram.h"

GProgram* m_last_program = nullptr;
ColorProgram* gl_ColorProg = nullptr;
FullColorProgram* gl_FullColorProg = nullptr;
Texture2DProgram* gl_TextureProg = nullptr;
ColorTexture2DProgram* gl_ColorTextureProg = nullptr;
MapProgram* gl_MapProg = nullptr;
DistanceFieldProgram* gl_DistanceFieldProg = nullptr;
ButtonProgram* gl_ButtonProg = nullptr;

void gl_LoadShaders() {}
