// Particle point sprites: the sprite texture across the point, scaled by the particle colour.
#version 120

uniform sampler2D s_sampler; // texture unit 0

varying vec4 v_color;

void main()
{
    // The texel is premultiplied; scaling all four channels by the colour keeps it so, and
    // under additive blending the colour's alpha of 1 leaves only the RGB scale.
    gl_FragColor = texture2D(s_sampler, gl_PointCoord) * v_color;
}
