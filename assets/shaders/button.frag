// The widget button: a metal plate with a bevelled rim and a drop shadow.
//
// s_sampler (unit 0) is the metal tile, repeating in screen space. s_buttonsampler is the
// button image, stretched as a nine-patch; it is an opaque image (alpha 255, so that the
// premultiplication on upload leaves it alone) whose three channels are masks:
//   red   - coverage of the button face (anti-aliased outline);
//   green - the rim's slope: 128 on the flat face, brighter where the rim faces the light
//           (top and left), darker where it turns away (bottom and right);
//   blue  - coverage of the soft shadow the button casts around and below itself.
// The four colours are premultiplied like every colour handed to the programs:
//   u_frontcolor  tints the metal (a half grey darkens a pressed button);
//   u_shadowcolor lies on the rim turned away from the light (white when pressed turns the
//                 bevel inside out, so the button looks pushed in);
//   u_glosscolor  lights the rim facing the light and a sheen across the top of the face;
//   u_backcolor   is the shadow behind the button (transparent when pressed flat).
#version 120

uniform sampler2D s_sampler;
uniform sampler2D s_buttonsampler;
uniform vec4 u_frontcolor;
uniform vec4 u_shadowcolor;
uniform vec4 u_glosscolor;
uniform vec4 u_backcolor;
varying vec2 v_texcoord;
varying vec2 v_buttontexcoord;

void main()
{
    vec4 metal = texture2D(s_sampler, v_texcoord);
    vec3 shape = texture2D(s_buttonsampler, v_buttontexcoord).rgb;
    float face = shape.r;
    float slope = shape.g * 2.0 - 1.0;
    float lit = clamp(slope, 0.0, 1.0);
    float unlit = clamp(-slope, 0.0, 1.0);

    vec3 plate = metal.rgb * u_frontcolor.rgb;
    // The turned-away rim takes on the shadow colour.
    plate = mix(plate, u_shadowcolor.rgb, unlit * u_shadowcolor.a * 0.85);
    // Gloss: a broad highlight on the lit rim with a hot core, and a faint sheen over the upper
    // part of the face (the nine-patch coordinate runs from 0 at the top to 1 at the bottom).
    float sheen = 0.18 * (1.0 - smoothstep(0.0, 0.5, v_buttontexcoord.y));
    float gloss = clamp(0.5 * lit + 0.5 * pow(lit, 4.0) + sheen, 0.0, 1.0);
    vec3 highlight = u_glosscolor.rgb * gloss;
    // Screen blend: brightens toward the gloss colour without clipping.
    plate = plate + highlight - plate * highlight;

    float faceAlpha = face * u_frontcolor.a * metal.a;
    vec4 front = vec4(plate * face * u_frontcolor.a, faceAlpha);
    gl_FragColor = front + u_backcolor * shape.b * (1.0 - faceAlpha);
}
