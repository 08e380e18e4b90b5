// The widget button's nine-patch: positions in window pixels, screen-fixed coordinates into
// the repeating metal tile, and nine-patch coordinates into the button image.
#version 120

attribute vec2 a_position;
attribute vec2 a_texcoord;
attribute vec2 a_buttontexcoord;
uniform mat4 u_mvp;
varying vec2 v_texcoord;
varying vec2 v_buttontexcoord;

void main()
{
    v_texcoord = a_texcoord;
    v_buttontexcoord = a_buttontexcoord;
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
}
