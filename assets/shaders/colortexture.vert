// Tinted textured geometry: bitmap text and scanned-font text.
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
