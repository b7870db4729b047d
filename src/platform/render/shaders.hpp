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

inline constexpr const char* kFog = R"(
uniform vec3 u_fogColor;
uniform int u_fogMode;      // -1 off, 0 linear, 1 exponential, 2 exponential squared
uniform vec3 u_fogParams;   // start, end, density
uniform vec3 u_cameraPos;
float fogFactor(float dist) {
  if (u_fogMode == 0) {
    if (u_fogParams.y <= u_fogParams.x) return dist < u_fogParams.x ? 1.0 : 0.0;
    return clamp((u_fogParams.y - dist) / (u_fogParams.y - u_fogParams.x), 0.0, 1.0);
  }
  if (u_fogMode == 1) return clamp(exp(-u_fogParams.z * dist), 0.0, 1.0);
  if (u_fogMode == 2) { float d = u_fogParams.z * dist; return clamp(exp(-d * d), 0.0, 1.0); }
  return 1.0;
}
)";

inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
uniform mat4 u_shadowMatrix;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec4 v_shadow;
void main() {
  vec3 w = bendWorld((u_model * vec4(a_position, 1.0)).xyz);
  v_world = w;
  v_normal = u_normalMatrix * a_normal;
  v_color = a_color;
  v_shadow = u_shadowMatrix * vec4(w, 1.0);
  gl_Position = u_viewProj * vec4(w, 1.0);
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec4 v_shadow;
out vec4 o_color;
uniform vec4 u_color;
uniform int u_useVertexColor;
uniform int u_unlit;
uniform vec3 u_emission;
uniform float u_smoothness;
uniform vec3 u_lightDir;     // the direction the light travels
uniform vec3 u_lightColor;   // colour x intensity
uniform vec3 u_ambient;
uniform int u_detail;        // 0 drops specular and local lights
uniform int u_shadowsOn;
uniform float u_shadowStrength;
uniform sampler2DShadow u_shadowMap;
uniform int u_localCount;
uniform vec4 u_localPos[4];    // xyz position, w range
uniform vec4 u_localColor[4];  // rgb colour x intensity
uniform vec4 u_localSpot[4];   // xyz direction, w cosine of the half angle (-2 for point lights)

float shadowFactor(vec3 n) {
  if (u_shadowsOn == 0) return 1.0;
  vec3 s = v_shadow.xyz / v_shadow.w;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  float slope = 1.0 - clamp(dot(n, -u_lightDir), 0.0, 1.0);
  float bias = 0.0008 + 0.0025 * slope;
  vec2 texel = 1.0 / vec2(textureSize(u_shadowMap, 0));
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += texture(u_shadowMap, vec3(s.xy + vec2(x, y) * texel, s.z - bias));
  // Fade out toward the edge of the shadow map instead of ending in a hard line.
  float edge = min(min(s.x, 1.0 - s.x), min(s.y, 1.0 - s.y));
  return mix(1.0, sum / 9.0, u_shadowStrength * smoothstep(0.0, 0.08, edge));
}

void main() {
  vec4 base = u_color;
  if (u_useVertexColor != 0) base *= v_color;
  vec3 c;
  if (u_unlit != 0) {
    c = base.rgb + u_emission;
  } else {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -u_lightDir;
    float ndl = max(dot(n, toLight), 0.0);
    float sh = shadowFactor(n);
    // Sky light from above, a little bounce from below.
    vec3 ambient = u_ambient * (0.8 + 0.2 * n.y);
    vec3 light = ambient + u_lightColor * ndl * sh;
    vec3 spec = vec3(0.0);
    vec3 toEye = normalize(u_cameraPos - v_world);
    if (u_detail != 0) {
      vec3 h = normalize(toLight + toEye);
      spec = u_lightColor * (u_smoothness * pow(max(dot(n, h), 0.0), 48.0) * sh * step(0.0, ndl));
      for (int i = 0; i < u_localCount; ++i) {
        vec3 d = u_localPos[i].xyz - v_world;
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
    }
    // Soft rim toward the sky keeps silhouettes readable against the fog.
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.12;
    c = base.rgb * light + spec + u_emission + u_ambient * rim;
  }
  // Soft shoulder above 0.8 instead of a hard clip, so bright lit colours keep their shading.
  vec3 over = max(c - 0.8, 0.0);
  c = min(c, 0.8) + 0.2 * (1.0 - exp(-over / 0.2));
  float f = fogFactor(length(v_world - u_cameraPos));
  o_color = vec4(mix(u_fogColor, c, f), base.a);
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

inline constexpr const char* kSkyVertex = R"(
out vec2 v_ndc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 v_ndc;
out vec4 o_color;
uniform mat4 u_invViewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
void main() {
  vec4 far = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - u_cameraPos);
  float up = dir.y;
  vec3 c = mix(u_horizon, u_zenith, smoothstep(-0.02, 0.45, up));
  if (up < 0.0) c = mix(u_horizon, u_horizon * 0.92, smoothstep(0.0, -0.3, up));
  float sun = max(dot(dir, -u_sunDir), 0.0);
  c += u_sunColor * (pow(sun, 256.0) * 0.6 + pow(sun, 12.0) * 0.12);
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
