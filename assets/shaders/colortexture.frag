// Tints the premultiplied texel with u_color (premultiplied as well); white leaves it unchanged.
#version 120

uniform sampler2D s_sampler;
uniform vec4 u_color;
varying vec2 v_texcoord;

void main()
{
    gl_FragColor = texture2D(s_sampler, v_texcoord) * u_color;
}
