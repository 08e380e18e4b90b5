// Either the texel as it is or the vertex colour, chosen per shape, so that both come out
// exactly as the texture and colour programs would write them.
#version 120

uniform sampler2D s_sampler;
varying vec4 v_texcoord;
varying vec4 v_color;

void main()
{
    if (v_texcoord.z > 0.5)
        gl_FragColor = texture2D(s_sampler, v_texcoord.xy);
    else
        gl_FragColor = v_color;
}
