// Many small shapes in one draw: the positions come already through their shapes'
// model-view-projections, in clip space.
#version 120

attribute vec2 a_position;
attribute vec3 a_texcoord; // u, v, and the texel weight
attribute vec4 a_color;
varying vec3 v_texcoord;
varying vec4 v_color;

void main()
{
    v_texcoord = a_texcoord;
    v_color = a_color;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
