// Per-vertex coloured geometry: the colour is interpolated across each primitive.
#version 120

attribute vec2 a_position;
attribute vec4 a_color;
uniform mat4 u_mvp;
varying vec4 v_color;

void main()
{
    v_color = a_color;
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
}
