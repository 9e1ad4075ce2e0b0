/*
 * Holds the GLSL text of the built-in vertex and fragment stages as string constants. A program
 * joins one vertex with one fragment source, and the two fit only if the vertex stage writes each
 * varying the fragment stage reads. Three sets of names exist: v_fragmentColor with v_texCoord,
 * v_color with v_texcoord, and TextureCoordOut for the 3D pair. Renaming a varying, attribute or
 * uniform here therefore also affects its partner stages and the code that binds by name.
 */
#include "engine/render/ShaderSources.h"

namespace engine {
namespace shaders {

// Takes positions in local space, as ENG_MVPMatrix covers the whole way to clip space.
const char* const PositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Positions arrive in world space: the renderer has applied the model-view already.
const char* const PositionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main()
{
    gl_Position = ENG_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// World-space positions without vertex colour: the renderer's program for quads whose
// colours are all opaque white, where multiplying by the colour would change nothing.
const char* const PositionTextureNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    gl_Position = ENG_PMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// Writes no v_texCoord, so it fits only fragment stages that sample no texture, such as
// PositionColorFrag.
const char* const PositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying vec4 v_fragmentColor;
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// Writes no v_fragmentColor, so it fits PositionTextureFrag and PositionTextureUColorFrag but no
// stage that reads a vertex colour.
const char* const PositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// One uniform colour serves the whole draw, yet it travels as v_fragmentColor so that
// PositionColorFrag works unchanged. gl_PointSize matters only when points are drawn; u_pointSize
// is then in pixels.
const char* const PositionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
varying vec4 v_fragmentColor;
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Premultiplies the colour: (1, 0.5, 0, 0.5) leaves as (0.5, 0.25, 0, 0.5), so the blend function
// must not multiply by source alpha again. The attribute is a_texcoord in lower case, and GLSL
// names are case-sensitive.
const char* const PositionLengthTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
varying vec4 v_color;
varying vec2 v_texcoord;
void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = ENG_MVPMatrix * a_position;
}
)";

// Flips the vertical coordinate, so 0.25 samples at 0.75.
const char* const PositionTexture3DVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// 60 joints of three rows each.
const char* const SkinPositionTexture3DVert = R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;
const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];
varying vec2 TextureCoordOut;

void addInfluence(float index, float weight, inout vec4 r1, inout vec4 r2, inout vec4 r3)
{
    int j = int(index) * 3;
    r1 += u_matrixPalette[j] * weight;
    r2 += u_matrixPalette[j + 1] * weight;
    r3 += u_matrixPalette[j + 2] * weight;
}

vec4 getPosition()
{
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    addInfluence(a_blendIndex[0], a_blendWeight[0], r1, r2, r3);
    if (a_blendWeight[1] > 0.0) {
        addInfluence(a_blendIndex[1], a_blendWeight[1], r1, r2, r3);
    }
    if (a_blendWeight[2] > 0.0) {
        addInfluence(a_blendIndex[2], a_blendWeight[2], r1, r2, r3);
    }
    if (a_blendWeight[3] > 0.0) {
        addInfluence(a_blendIndex[3], a_blendWeight[3], r1, r2, r3);
    }
    vec4 p = vec4(a_position, 1.0);
    return vec4(dot(p, r1), dot(p, r2), dot(p, r3), 1.0);
}

void main()
{
    gl_Position = ENG_MVPMatrix * getPosition();
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Passes the interpolated colour on untouched; whether it is premultiplied is up to the vertex
// data and the blend function.
const char* const PositionColorFrag = R"(
varying vec4 v_fragmentColor;
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Reads no colour, which lets it follow the vertex stages that have none.
const char* const PositionTextureFrag = R"(
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(ENG_Texture0, v_texCoord);
}
)";

// Takes only alpha from the texel: an alpha-only texture samples with black RGB, so multiplying by
// the whole texel would lose the colour. Vertex alpha 0.5 and texel alpha 0.5 give 0.25 with RGB
// unchanged.
const char* const PositionTextureA8ColorFrag = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(ENG_Texture0, v_texCoord).a);
}
)";

// Multiplies all four channels, so opaque white leaves the texel as it is.
const char* const PositionTextureColorFrag = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(ENG_Texture0, v_texCoord);
}
)";

// The test uses the texel's alpha before the vertex colour is applied, so fading a sprite does not
// change its cut-out shape. An alpha equal to the limit is discarded too; a limit of 0 drops just
// the fully transparent texels. Discarded fragments write neither depth nor stencil.
const char* const PositionTextureColorAlphaTestFrag = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform float ENG_alpha_value;
void main()
{
    vec4 texColor = texture2D(ENG_Texture0, v_texCoord);
    if (texColor.a <= ENG_alpha_value) {
        discard;
    }
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// The tint is a uniform, so a different colour needs a separate draw.
const char* const PositionTextureUColorFrag = R"(
uniform vec4 u_color;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(ENG_Texture0, v_texCoord) * u_color;
}
)";

// Inside the unit circle of the texture coordinate the vertex colour, outside nothing.
const char* const PositionLengthTextureColorFrag = R"(
varying vec4 v_color;
varying vec2 v_texcoord;
void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// The glyph edge lies at distance 0.5 and is softened from 0.46 to 0.54: 0.5 gives half coverage,
// 0.48 about 0.16. The ramp is fixed in distance units, so its width on screen grows with
// magnification.
const char* const LabelDistanceFieldNormalFrag = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;
void main()
{
    float dist = texture2D(ENG_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// alpha moves from effect to text colour across the glyph edge, while mu fades the glow in from
// distance 0.25, whose root is 0.5. At distance 0.36 alpha is 0 and mu about 0.1, a faint effect
// colour; from 0.54 up alpha is 1 and max keeps the letter solid.
const char* const LabelDistanceFieldGlowFrag = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
void main()
{
    float dist = texture2D(ENG_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// Both tints multiply, so with a white vertex colour the text colour shows as set; the texture
// supplies coverage through alpha alone.
const char* const LabelNormalFrag = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;
void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(ENG_Texture0, v_texCoord).a);
}
)";

// Glyph coverage in alpha, outline coverage in red.
const char* const LabelOutlineFrag = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
void main()
{
    vec4 texel = texture2D(ENG_Texture0, v_texCoord);
    float fontAlpha = texel.a;
    float outlineAlpha = texel.r;
    if (outlineAlpha > 0.0) {
        vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);
        gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);
    } else {
        discard;
    }
}
)";

// The uniform alone decides the output, so every fragment of a draw gets the same colour.
const char* const Color3DFrag = R"(
varying vec4 DestinationColor;
uniform vec4 u_color;
void main()
{
    gl_FragColor = u_color;
}
)";

// Expects TextureCoordOut, already flipped by the vertex stage; a white u_color shows the plain
// texture.
const char* const ColorTexture3DFrag = R"(
varying vec2 TextureCoordOut;
uniform vec4 u_color;
void main()
{
    gl_FragColor = texture2D(ENG_Texture0, TextureCoordOut) * u_color;
}
)";

} // namespace shaders
} // namespace engine
