#pragma once

namespace engine {
namespace shaders {

// Sources of the built-in programs (GLSL ES 1.00). GLProgram puts the precision line and
// the "ENG_" uniform header in front of each. Fragment sources declare no precision of
// their own: they run at high precision (see GLProgram).

extern const char* const PositionTextureColorVert;
extern const char* const PositionTextureColorNoMVPVert;
extern const char* const PositionTextureNoMVPVert;
extern const char* const PositionColorVert;
extern const char* const PositionTextureVert;
extern const char* const PositionUColorVert;
extern const char* const PositionLengthTextureColorVert;
extern const char* const PositionTexture3DVert;
extern const char* const SkinPositionTexture3DVert;

extern const char* const PositionColorFrag;
extern const char* const PositionTextureFrag;
extern const char* const PositionTextureA8ColorFrag;
extern const char* const PositionTextureColorFrag;
extern const char* const PositionTextureColorAlphaTestFrag;
extern const char* const PositionTextureUColorFrag;
extern const char* const PositionLengthTextureColorFrag;
extern const char* const LabelDistanceFieldNormalFrag;
extern const char* const LabelDistanceFieldGlowFrag;
extern const char* const LabelNormalFrag;
extern const char* const LabelOutlineFrag;
extern const char* const Color3DFrag;
extern const char* const ColorTexture3DFrag;

} // namespace shaders
} // namespace engine
