#pragma once
// GLSL sources of the renderer (GL 3.3 core).
namespace roadvex::platform::shaders {

// World bending shared by every vertex shader that places geometry in the world.
inline constexpr const char* kBend = R"(
uniform vec3 u_bendAmount;
uniform vec3 u_bendOrigin;
uniform float u_bendFalloff;
uniform float u_bendPower;
uniform vec3 u_matBend;
uniform vec3 u_matBendOrigin;
uniform float u_matBendHeight;
vec3 bendWorld(vec3 p) {
  vec3 offset = vec3(0.0);
  if (u_bendAmount != vec3(0.0)) {
    float d = max(length(p.xz - u_bendOrigin.xz) - max(u_bendFalloff, 0.0), 0.0);
    offset = u_bendAmount * pow(d, max(u_bendPower, 0.01));
  }
  if (u_matBendHeight > 0.0) {
    float h = clamp((p.y - u_matBendOrigin.y) / u_matBendHeight, 0.0, 1.0);
    offset += u_matBend * h * h;
  }
  return p + offset;
}
)";

// Fog by distance from the camera. The mode is a compile-time choice (FOG_LINEAR, FOG_EXP,
// FOG_EXP2, or none of them: no fog), so each program evaluates only its own curve.
inline constexpr const char* kFog = R"(
uniform vec3 u_fogColor;
uniform vec3 u_fogParams;   // start, end, density
uniform vec3 u_cameraPos;
float fogFactor(float dist) {
#if defined(FOG_LINEAR)
  if (u_fogParams.y <= u_fogParams.x) return dist < u_fogParams.x ? 1.0 : 0.0;
  return clamp((u_fogParams.y - dist) / (u_fogParams.y - u_fogParams.x), 0.0, 1.0);
#elif defined(FOG_EXP)
  return clamp(exp(-u_fogParams.z * dist), 0.0, 1.0);
#elif defined(FOG_EXP2)
  float d = u_fogParams.z * dist;
  return clamp(exp(-d * d), 0.0, 1.0);
#else
  return 1.0;
#endif
}
)";

// Surface lighting shared by the per-pixel and the per-vertex paths: the sun with ambient sky light,
// a soft rim, emission and a soft shoulder above 0.8; with DETAIL also the specular highlight and up
// to four point or spot lights. `sh` is the sun's shadow factor (1 = lit).
inline constexpr const char* kLighting = R"(
uniform vec4 u_color;
uniform int u_useVertexColor;
uniform int u_unlit;
uniform vec3 u_emission;
uniform float u_smoothness;
uniform vec3 u_lightDir;     // the direction the light travels
uniform vec3 u_lightColor;   // colour x intensity
uniform vec3 u_ambient;
// LOCAL_LIGHTS (0 to 4) is compiled in: a loop of known length unrolls with constant indices,
// where a uniform count would make a software rasteriser gather every light's uniforms per pixel.
#if defined(DETAIL) && LOCAL_LIGHTS > 0
uniform vec4 u_localPos[LOCAL_LIGHTS];    // xyz position, w range
uniform vec4 u_localColor[LOCAL_LIGHTS];  // rgb colour x intensity
uniform vec4 u_localSpot[LOCAL_LIGHTS];   // xyz direction, w cosine of the half angle (-2 for point lights)
#endif

vec4 baseColor(vec4 vertexColor) {
  return u_useVertexColor != 0 ? u_color * vertexColor : u_color;
}

vec3 shoulder(vec3 c) {
  // Soft shoulder above 0.8 instead of a hard clip, so bright lit colours keep their shading.
  vec3 over = max(c - 0.8, 0.0);
  return min(c, 0.8) + 0.2 * (1.0 - exp(-over / 0.2));
}

vec3 shade(vec3 base, vec3 n, vec3 world, float sh) {
  if (u_unlit != 0) return shoulder(base + u_emission);
  vec3 toLight = -u_lightDir;
  float ndl = max(dot(n, toLight), 0.0);
  // Sky light from above, a little bounce from below.
  vec3 light = u_ambient * (0.8 + 0.2 * n.y) + u_lightColor * ndl * sh;
  vec3 toEye = normalize(u_cameraPos - world);
  vec3 spec = vec3(0.0);
#ifdef DETAIL
  vec3 h = normalize(toLight + toEye);
  // Power 48 by squaring (x^32 x^16): far cheaper than pow on a software rasteriser.
  float nh = max(dot(n, h), 0.0), nh2 = nh * nh, nh4 = nh2 * nh2, nh8 = nh4 * nh4, nh16 = nh8 * nh8;
  spec = u_lightColor * (u_smoothness * nh16 * nh16 * nh16 * sh * step(0.0, ndl));
#if LOCAL_LIGHTS > 0
  for (int i = 0; i < LOCAL_LIGHTS; ++i) {
    vec3 d = u_localPos[i].xyz - world;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float att = clamp(1.0 - dist / u_localPos[i].w, 0.0, 1.0);
    att *= att;
    if (u_localSpot[i].w > -1.5) {
      float cosAngle = dot(-l, u_localSpot[i].xyz);
      att *= smoothstep(u_localSpot[i].w, u_localSpot[i].w + 0.05, cosAngle);
    }
    light += u_localColor[i].rgb * max(dot(n, l), 0.0) * att;
  }
#endif
#endif
  // Soft rim toward the sky keeps silhouettes readable against the fog.
  float r = 1.0 - max(dot(n, toEye), 0.0);
  float rim = r * r * r * 0.12;
  return shoulder(base * light + spec + u_emission + u_ambient * rim);
}
)";

// Meshes. Two paths: per-pixel lighting (optionally with the sun's shadow map, SHADOWS, compiled
// only into the program of receivers the map reaches), and with VERTEX_LIT the lighting of each
// vertex interpolated across the triangle, which the faceted models hardly tell apart and which
// leaves the software rasteriser only the fog per pixel.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec4 v_color;
#ifdef VERTEX_LIT
uniform int u_doubleSided;
#else
out vec3 v_normal;
#endif
#ifdef SHADOWS
uniform mat4 u_shadowMatrix;
out vec4 v_shadow;
#endif
void main() {
  vec3 w = bendWorld((u_model * vec4(a_position, 1.0)).xyz);
  v_world = w;
#ifdef VERTEX_LIT
  vec4 base = baseColor(a_color);
  vec3 n = normalize(u_normalMatrix * a_normal);
  if (u_doubleSided != 0 && dot(n, u_cameraPos - w) < 0.0) n = -n;
  v_color = vec4(shade(base.rgb, n, w, 1.0), base.a);
#else
  v_normal = u_normalMatrix * a_normal;
  v_color = a_color;
#endif
#ifdef SHADOWS
  v_shadow = u_shadowMatrix * vec4(w, 1.0);
#endif
  gl_Position = u_viewProj * vec4(w, 1.0);
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 v_world;
in vec4 v_color;
#ifndef VERTEX_LIT
in vec3 v_normal;
#endif
#ifdef SHADOWS
in vec4 v_shadow;
uniform float u_shadowStrength;
uniform sampler2DShadow u_shadowMap;
uniform vec2 u_shadowTexel;
#endif
out vec4 o_color;

#ifdef SHADOWS
float shadowFactor(vec3 n) {
  vec3 s = v_shadow.xyz / v_shadow.w;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  float slope = 1.0 - clamp(dot(n, -u_lightDir), 0.0, 1.0);
  float z = s.z - (0.0008 + 0.0025 * slope);
  // Four bilinear compares half a texel off the centre: a 3x3 tent filter over the map.
  vec2 o = 0.5 * u_shadowTexel;
  float sum = texture(u_shadowMap, vec3(s.xy + vec2(-o.x, -o.y), z)) + texture(u_shadowMap, vec3(s.xy + vec2(o.x, -o.y), z)) +
              texture(u_shadowMap, vec3(s.xy + vec2(-o.x, o.y), z)) + texture(u_shadowMap, vec3(s.xy + vec2(o.x, o.y), z));
  // Fade out toward the edge of the shadow map instead of ending in a hard line.
  float edge = min(min(s.x, 1.0 - s.x), min(s.y, 1.0 - s.y));
  return mix(1.0, sum * 0.25, u_shadowStrength * smoothstep(0.0, 0.08, edge));
}
#endif

void main() {
#ifdef VERTEX_LIT
  vec4 lit = v_color;
#else
  vec4 base = baseColor(v_color);
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
#ifdef SHADOWS
  float sh = u_unlit != 0 ? 1.0 : shadowFactor(n);
#else
  float sh = 1.0;
#endif
  vec4 lit = vec4(shade(base.rgb, n, v_world, sh), base.a);
#endif
  float f = fogFactor(length(v_world - u_cameraPos));
  o_color = vec4(mix(u_fogColor, lit.rgb, f), lit.a);
}
)";

inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_viewProj;
void main() {
  gl_Position = u_viewProj * vec4(bendWorld((u_model * vec4(a_position, 1.0)).xyz), 1.0);
}
)";

inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// The sky: one triangle over the screen at the far plane. The far-plane point of each pixel is
// linear in the screen position, so the vertices compute it and the pixels only normalise it.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 u_invViewProj;
out vec4 v_far;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  v_far = u_invViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec4 v_far;
out vec4 o_color;
uniform vec3 u_cameraPos;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
void main() {
  vec3 dir = normalize(v_far.xyz / v_far.w - u_cameraPos);
  float up = dir.y;
  vec3 c = mix(u_horizon, u_zenith, smoothstep(-0.02, 0.45, up));
  if (up < 0.0) c = mix(u_horizon, u_horizon * 0.92, smoothstep(0.0, -0.3, up));
  // The sun's disc (power 256) and glow (power 12) by repeated squaring.
  float s = max(dot(dir, -u_sunDir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32, s128 = s64 * s64;
  c += u_sunColor * (s128 * s128 * 0.6 + s8 * s4 * 0.12);
  o_color = vec4(c, 1.0);
}
)";

inline constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
  vec3 w = bendWorld(a_position);
  v_uv = a_uv;
  v_color = a_color;
  v_world = w;
  gl_Position = u_viewProj * vec4(w, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
out vec4 o_color;
uniform int u_soft;       // 1: round soft particle, 0: solid strip
uniform int u_additive;
void main() {
  vec4 c = v_color;
  if (u_soft != 0) {
    float d = length(v_uv * 2.0 - 1.0);
    c.a *= 1.0 - smoothstep(0.55, 1.0, d);
    if (c.a <= 0.003) discard;
  }
  float f = fogFactor(length(v_world - u_cameraPos));
  if (u_additive != 0) o_color = vec4(c.rgb * c.a * f, 1.0);
  else o_color = vec4(mix(u_fogColor, c.rgb, f), c.a);
}
)";

}  // namespace roadvex::platform::shaders
