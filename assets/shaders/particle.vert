// Particle point sprites: one point per particle, sized and coloured per vertex.
#version 120

attribute vec2 a_position; // model-view coordinates (window pixels under the pixel projection)
attribute float a_size;    // point size in pixels
attribute vec4 a_color;    // 0 to 255 per channel, as sent

uniform mat4 u_mvp;

varying vec4 v_color;

void main()
{
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    gl_PointSize = a_size;
    v_color = a_color / 255.0;
}
