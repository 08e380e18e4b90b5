// Turns a distance-field font page into glyph edges tinted with u_color.
//
// The page's alpha channel holds the distance field: 0.5 exactly on the outline, rising
// inside, falling outside, linear over the generator's spread. (The page is white RGB, so
// after premultiplication on upload the RGB channels carry the same values.) The edge is a
// linear coverage ramp whose width is the change of the field across one screen pixel, taken
// from fwidth(): glyphs keep a one-pixel anti-aliased edge whether the text is drawn at a
// tenth of its font size or magnified, with no threshold or width passed in from the caller.
#version 120

uniform sampler2D s_sampler;
uniform vec4 u_color;
varying vec2 v_texcoord;

void main()
{
    float distance = texture2D(s_sampler, v_texcoord).a;
    // fwidth is |dx| + |dy|, up to 1.41 times the true gradient on diagonals; scaling by 0.75
    // keeps straight and diagonal edges equally sharp. The floor avoids dividing by zero where
    // the field is flat (deep inside or far outside a glyph).
    float width = max(0.75 * fwidth(distance), 1.0 / 4096.0);
    float coverage = clamp((distance - 0.5) / width + 0.5, 0.0, 1.0);
    gl_FragColor = u_color * coverage;
}
