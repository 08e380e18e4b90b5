// Shows the premultiplied texel of the map texture as it is.
#version 120

uniform sampler2D s_sampler;
varying vec2 v_texcoord;

void main()
{
    gl_FragColor = texture2D(s_sampler, v_texcoord);
}
