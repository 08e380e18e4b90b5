// Writes the interpolated vertex colour, which callers give premultiplied (a camera's view cone
// uses (0.1, 0.1, 0.1, 0.1) for a faint light).
#version 120

varying vec4 v_color;

void main()
{
    gl_FragColor = v_color;
}
