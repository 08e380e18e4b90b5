// The texel or the vertex colour by a weight of exactly 1 or 0 rather than by a branch: one
// path for every fragment, and x * 1 + 0 and x * 0 + c are exactly what the texture and colour
// programs write.
#version 120

uniform sampler2D s_sampler;
varying vec3 v_texcoord; // u, v, and 1 for a texel or 0 for the colour
varying vec4 v_color;    // premultiplied; 0 where the texel is drawn

void main()
{
    gl_FragColor = texture2D(s_sampler, v_texcoord.xy) * v_texcoord.z + v_color;
}
