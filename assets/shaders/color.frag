// Fills with u_color. Colours reach the programs premultiplied (opaque colours are the same
// either way), so the colour is written as it is for (ONE, ONE_MINUS_SRC_ALPHA) blending.
#version 120

uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
