// Distance-field text: glyph quads laid out in font pixels, scaled by the model-view matrix.
#version 120

attribute vec2 a_position;
attribute vec2 a_texcoord;
uniform mat4 u_mvp;
varying vec2 v_texcoord;

void main()
{
    v_texcoord = a_texcoord;
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
}
