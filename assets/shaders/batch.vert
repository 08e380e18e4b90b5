// Many small shapes in one draw: each vertex carries the model-view-projection its shape was
// drawn with (three columns; z is always 0, so the third column never contributes).
#version 120

attribute vec2 a_position;
attribute vec4 a_texcoord; // u, v, 1 for a texel or 0 for the vertex colour, unused
attribute vec4 a_color;    // premultiplied, used where a_texcoord.z is 0
attribute vec4 a_mvp0;
attribute vec4 a_mvp1;
attribute vec4 a_mvp3;
varying vec4 v_texcoord;
varying vec4 v_color;

void main()
{
    v_texcoord = a_texcoord;
    v_color = a_color;
    mat4 mvp = mat4(a_mvp0, a_mvp1, vec4(0.0), a_mvp3);
    gl_Position = mvp * vec4(a_position, 0.0, 1.0);
}
