// Flat-coloured geometry: positions in model-view space, transformed by u_mvp.
#version 120

attribute vec2 a_position;
uniform mat4 u_mvp;

void main()
{
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
}
