#include "platform/render/render_system.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/overlay_registry.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_settings.hpp"
#include "platform/render/shader_globals.hpp"
#include "platform/render/shaders.hpp"
#include "platform/render/window.hpp"

namespace roadvex::platform {
namespace {

GLuint compile(GLenum kind, const std::string& source, const char* what) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw Failure("Shader {0} does not compile: {1}", what, std::string(log));
  }
  return s;
}

GLuint link(const std::string& vertex, const std::string& fragment, const char* what) {
  const std::string header = "#version 330 core\n";
  GLuint vs = compile(GL_VERTEX_SHADER, header + vertex, what);
  GLuint fs = compile(GL_FRAGMENT_SHADER, header + fragment, what);
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw Failure("Shader {0} does not link: {1}", what, std::string(log));
  }
  return p;
}

// Uniform locations looked up once per program.
struct Program {
  GLuint id = 0;
  std::map<std::string, GLint, std::less<>> locations;
  GLint loc(std::string_view name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint l = glGetUniformLocation(id, std::string(name).c_str());
    locations.emplace(std::string(name), l);
    return l;
  }
  void setMat4(std::string_view n, const Mat4& m) { glUniformMatrix4fv(loc(n), 1, GL_FALSE, m.m); }
  void setVec3(std::string_view n, const Vec3& v) { glUniform3f(loc(n), v.x, v.y, v.z); }
  void setColor3(std::string_view n, const Color& c, float s = 1) { glUniform3f(loc(n), c.r * s, c.g * s, c.b * s); }
  void setVec4(std::string_view n, float x, float y, float z, float w) { glUniform4f(loc(n), x, y, z, w); }
  void setFloat(std::string_view n, float v) { glUniform1f(loc(n), v); }
  void setInt(std::string_view n, int v) { glUniform1i(loc(n), v); }
};

struct GpuMesh {
  std::weak_ptr<const MeshData> source;
  std::uint64_t revision = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  struct Range {
    std::size_t first = 0;
    std::size_t count = 0;
  };
  std::vector<Range> submeshes;
  long lastUsed = 0;
};

Mat4 orthographic(float halfW, float halfH, float n, float f) {
  Mat4 m;
  m.at(0, 0) = 1.0f / halfW;
  m.at(1, 1) = 1.0f / halfH;
  m.at(2, 2) = 2.0f / (f - n);
  m.at(2, 3) = -(f + n) / (f - n);
  return m;
}

// 3x3 inverse transpose of a model matrix's linear part, column-major.
void normalMatrix(const Mat4& model, float out[9]) {
  Mat4 inv = model.inverse();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

struct Frustum {
  Vec4 planes[6];
  static Frustum fromMatrix(const Mat4& m) {
    Frustum f;
    auto row = [&](int r) { return Vec4{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    for (Vec4& p : f.planes) {
      float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = p * (1.0f / l);
    }
    return f;
  }
  bool sphereVisible(const Vec3& c, float r) const {
    for (const Vec4& p : planes)
      if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    return true;
  }
};

// What a renderer without materials draws with: plain light grey.
const Material* materialOrDefault(const Material* m) {
  static const Material fallback(Color{0.8f, 0.8f, 0.8f, 1});
  return m ? m : &fallback;
}

}  // namespace

struct RenderSystem::Gpu {
  Program mesh, depth, sky, quad;
  GLuint emptyVao = 0;
  GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
  // Drawing goes to `drawFbo` (multisampled when antialiasing), then resolves into `fbo`, which
  // keeps the last frame for screenshots and is copied to the window.
  GLuint fbo = 0, colorRb = 0, depthRb = 0;
  GLuint drawFbo = 0, msColorRb = 0, msDepthRb = 0;
  int fbWidth = 0, fbHeight = 0, fbSamples = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  std::map<const MeshData*, GpuMesh> meshes;
  long frame = 0;
  bool frameReady = false;
  QuadGeometry scratch;

  Gpu() {
    std::string bend = shaders::kBend, fog = shaders::kFog;
    mesh.id = link(bend + shaders::kMeshVertex, fog + shaders::kMeshFragment, "mesh");
    depth.id = link(bend + shaders::kDepthVertex, shaders::kDepthFragment, "depth");
    sky.id = link(shaders::kSkyVertex, shaders::kSkyFragment, "sky");
    quad.id = link(bend + shaders::kQuadVertex, fog + shaders::kQuadFragment, "quad");
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glGenBuffers(1, &quadIbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glBindVertexArray(0);
  }

  ~Gpu() {
    for (auto& [key, m] : meshes) release(m);
    GLuint programs[] = {mesh.id, depth.id, sky.id, quad.id};
    for (GLuint p : programs) glDeleteProgram(p);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &quadVao);
    glDeleteBuffers(1, &quadVbo);
    glDeleteBuffers(1, &quadIbo);
    releaseFramebuffer();
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
  }

  static void release(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m.vao = m.vbo = m.ibo = 0;
  }

  void releaseFramebuffer() {
    if (drawFbo && drawFbo != fbo) glDeleteFramebuffers(1, &drawFbo);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    GLuint rbs[] = {colorRb, depthRb, msColorRb, msDepthRb};
    for (GLuint rb : rbs)
      if (rb) glDeleteRenderbuffers(1, &rb);
    fbo = colorRb = depthRb = drawFbo = msColorRb = msDepthRb = 0;
  }

  void ensureFramebuffer(int w, int h, int samples) {
    if (samples > 1) {
      GLint maxSamples = 0;
      glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
      samples = std::min(samples, static_cast<int>(maxSamples));
    }
    if (samples < 2) samples = 0;
    if (fbo && w == fbWidth && h == fbHeight && samples == fbSamples) return;
    releaseFramebuffer();
    frameReady = false;
    fbWidth = w;
    fbHeight = h;
    fbSamples = samples;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colorRb);
    glGenRenderbuffers(1, &depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      throw Failure("The frame buffer of {0}x{1} pixels is incomplete", w, h);
    drawFbo = fbo;
    if (samples > 1) {
      glGenFramebuffers(1, &drawFbo);
      glGenRenderbuffers(1, &msColorRb);
      glGenRenderbuffers(1, &msDepthRb);
      glBindRenderbuffer(GL_RENDERBUFFER, msColorRb);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepthRb);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColorRb);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepthRb);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Fall back to drawing without antialiasing.
        glDeleteFramebuffers(1, &drawFbo);
        drawFbo = fbo;
        fbSamples = 0;
        Log::warning("Multisampled frame buffer unavailable; drawing without antialiasing");
      }
    }
  }

  void ensureShadowMap(int size) {
    if (shadowTex && size == shadowSize) return;
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowSize = size;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      throw Failure("The shadow map frame buffer is incomplete");
  }

  // The GPU copy of a renderer's mesh, uploaded or refreshed when needed.
  GpuMesh* gpuMesh(const MeshRenderer& r) {
    const auto& src = r.mesh();
    if (!src || src->vertices.empty()) return nullptr;
    GpuMesh& g = meshes[src.get()];
    g.lastUsed = frame;
    bool sameSource = !g.source.expired() && g.source.lock() == src;
    if (g.vao && sameSource && r.meshRevision() <= g.revision) return &g;
    release(g);
    g.revision = r.meshRevision();
    g.source = src;
    const MeshData& m = *src;
    std::vector<Vec3> computedNormals;
    const std::vector<Vec3>* normals = &m.normals;
    if (m.normals.size() != m.vertices.size()) {
      MeshData copy;
      copy.vertices = m.vertices;
      copy.submeshes = m.submeshes;
      for (auto& s : copy.submeshes)
        s.erase(std::remove_if(s.begin(), s.end(), [&](std::uint32_t i) { return i >= copy.vertices.size(); }), s.end());
      copy.recalculateNormals();
      computedNormals = std::move(copy.normals);
      normals = &computedNormals;
    }
    bool colored = m.colors.size() == m.vertices.size();
    std::vector<float> data;
    data.reserve(m.vertices.size() * 10);
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
      const Vec3& p = m.vertices[i];
      const Vec3& n = (*normals)[i];
      Color c = colored ? m.colors[i] : Color::white();
      data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
    }
    std::vector<std::uint32_t> indices;
    g.submeshes.clear();
    for (auto& s : m.submeshes) {
      GpuMesh::Range range{indices.size(), 0};
      for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
        // Triangles that point past the vertices are dropped rather than read out of bounds.
        if (s[i] >= m.vertices.size() || s[i + 1] >= m.vertices.size() || s[i + 2] >= m.vertices.size()) continue;
        indices.insert(indices.end(), {s[i], s[i + 1], s[i + 2]});
      }
      range.count = indices.size() - range.first;
      g.submeshes.push_back(range);
    }
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    GLsizei stride = 10 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    return &g;
  }

  // Drops GPU meshes whose source is gone or that were not drawn for a while.
  void collectGarbage() {
    if (frame % 120 != 0) return;
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.source.expired() || frame - it->second.lastUsed > 600) {
        release(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  void setBendUniforms(Program& p, const Material* material) {
    Vec4 a = ShaderGlobals::getVector("_BendAmount");
    Vec4 o = ShaderGlobals::getVector("_BendOrigin");
    p.setVec3("u_bendAmount", {a.x, a.y, a.z});
    p.setVec3("u_bendOrigin", {o.x, o.y, o.z});
    p.setFloat("u_bendFalloff", ShaderGlobals::getFloat("_BendFalloff"));
    p.setFloat("u_bendPower", ShaderGlobals::hasFloat("_Power") ? ShaderGlobals::getFloat("_Power") : 1.0f);
    // A material's own bend ("_BendAmount" from its origin, growing with height over "_BendHeight").
    float height = material && material->hasFloat("_BendHeight") ? material->getFloat("_BendHeight") : 0.0f;
    if (material && height > 0 && material->hasVector("_BendAmount")) {
      Vec4 ma = material->getVector("_BendAmount");
      Vec4 mo = material->getVector("_BendOrigin");
      p.setVec3("u_matBend", {ma.x, ma.y, ma.z});
      p.setVec3("u_matBendOrigin", {mo.x, mo.y, mo.z});
      p.setFloat("u_matBendHeight", height);
    } else {
      p.setFloat("u_matBendHeight", 0.0f);
    }
  }

  void setFogUniforms(Program& p, const Vec3& cameraPos) {
    const RenderSettings& rs = RenderSettings::current();
    p.setColor3("u_fogColor", rs.fogColor);
    p.setInt("u_fogMode", rs.fog ? static_cast<int>(rs.fogMode) : -1);
    p.setVec3("u_fogParams", {rs.fogStartDistance, rs.fogEndDistance, rs.fogDensity});
    p.setVec3("u_cameraPos", cameraPos);
  }
};

RenderSystem::RenderSystem(Window* window) : window_(window) {}

RenderSystem::~RenderSystem() {
  if (gpu_ && window_) {
    window_->makeCurrent();
    gpu_.reset();
  }
}

void RenderSystem::onRender() { renderFrame(); }

bool RenderSystem::hasFrame() const { return gpu_ && gpu_->frameReady; }

void RenderSystem::renderFrame() {
  if (!window_) return;
  window_->makeCurrent();
  if (!gpu_) gpu_ = std::make_unique<Gpu>();
  Gpu& g = *gpu_;
  ++g.frame;
  stats_ = RenderStats{};
  int w = std::max(window_->drawableWidth(), 1), h = std::max(window_->drawableHeight(), 1);
  g.ensureFramebuffer(w, h, QualitySettings::level() == QualitySettings::kHigh ? antialiasingSamples : 0);

  const RenderSettings& rs = RenderSettings::current();
  Camera* cam = Camera::main();
  glBindFramebuffer(GL_FRAMEBUFFER, g.drawFbo);
  glViewport(0, 0, w, h);
  // Overlay passes may leave any state behind: set what the scene relies on.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

  if (cam) {
    Vec3 camPos = cam->transform().position();
    Mat4 view = cam->worldToCameraMatrix();
    Mat4 proj = cam->projectionMatrix();
    Mat4 viewProj = proj * view;
    Frustum frustum = Frustum::fromMatrix(viewProj);
    Light* sun = Light::mainDirectional();
    Vec3 sunDir = sun ? sun->direction() : Vec3{0.3f, -0.8f, 0.5f}.normalized();
    Color sunColor = sun ? sun->color * sun->intensity : Color::black();
    bool detail = ShaderGlobals::maximumLOD() >= 300;

    // Visible renderers (bounds bent like the vertices, so bent geometry is not culled wrongly).
    struct Item {
      MeshRenderer* renderer;
      GpuMesh* mesh;
      Mat4 model;
      Vec3 center;
      float radius;
    };
    std::vector<Item> items;
    std::vector<Item> casters;
    for (MeshRenderer* r : MeshRenderer::all()) {
      if (!r->isActiveAndEnabled()) continue;
      GpuMesh* gm = g.gpuMesh(*r);
      if (!gm) continue;
      Vec3 lo, hi;
      r->worldBounds(lo, hi);
      Vec3 center = (lo + hi) * 0.5f;
      float radius = (hi - lo).length() * 0.5f;
      Vec3 bent = ShaderGlobals::bendPoint(center);
      radius += (bent - center).length() * 0.25f;
      Item item{r, gm, r->transform().localToWorld(), bent, radius};
      if (r->castShadows) casters.push_back(item);
      if (!frustum.sphereVisible(bent, radius)) {
        ++stats_.meshesCulled;
        continue;
      }
      items.push_back(item);
    }

    // ---- shadow map of the sun
    bool shadows = sun && sun->shadows != LightShadows::None && QualitySettings::shadowsAllowed();
    Mat4 shadowMatrix;
    if (shadows) {
      g.ensureShadowMap(std::clamp(shadowMapSize, 256, 4096));
      float half = shadowDistance * 0.5f;
      Vec3 fwd = cam->transform().forward();
      Vec3 focus = camPos + Vec3{fwd.x, 0, fwd.z}.normalized() * (half * 0.8f);
      Quat lightRot = Quat::lookRotation(sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
      Mat4 lightView = Mat4::rotation(lightRot.conjugate());
      // Snap the focus to whole shadow texels so the shadows do not shimmer as the camera moves.
      Vec3 f = lightView.transformPoint(focus);
      float texel = 2.0f * half / static_cast<float>(g.shadowSize);
      f.x = std::floor(f.x / texel) * texel;
      f.y = std::floor(f.y / texel) * texel;
      lightView = Mat4::translation(Vec3{-f.x, -f.y, -f.z}) * lightView;
      Mat4 lightProj = orthographic(half, half, -300.0f, 300.0f);
      Mat4 lightViewProj = lightProj * lightView;
      Mat4 bias = Mat4::translation({0.5f, 0.5f, 0.5f}) * Mat4::scaling({0.5f, 0.5f, 0.5f});
      shadowMatrix = bias * lightViewProj;
      Frustum lightFrustum = Frustum::fromMatrix(lightViewProj);

      glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
      glViewport(0, 0, g.shadowSize, g.shadowSize);
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.5f, 3.0f);
      glUseProgram(g.depth.id);
      g.depth.setMat4("u_viewProj", lightViewProj);
      for (Item& it : casters) {
        if (!lightFrustum.sphereVisible(it.center, it.radius)) continue;
        g.depth.setMat4("u_model", it.model);
        glBindVertexArray(it.mesh->vao);
        for (std::size_t s = 0; s < it.mesh->submeshes.size(); ++s) {
          const Material* m = materialOrDefault(it.renderer->materialForSubmesh(s));
          if (!m || m->transparent() || it.mesh->submeshes[s].count == 0) continue;
          g.setBendUniforms(g.depth, m);
          glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(it.mesh->submeshes[s].count), GL_UNSIGNED_INT,
                         reinterpret_cast<void*>(it.mesh->submeshes[s].first * sizeof(std::uint32_t)));
          ++stats_.drawCalls;
        }
      }
      glDisable(GL_POLYGON_OFFSET_FILL);
      glBindFramebuffer(GL_FRAMEBUFFER, g.drawFbo);
      glViewport(0, 0, w, h);
      stats_.shadowsDrawn = true;
    }

    // ---- clear and sky
    Color clear = cam->clearFlags == CameraClear::SolidColor ? cam->backgroundColor : rs.fogColor;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(cam->clearFlags == CameraClear::DepthOnly ? GL_DEPTH_BUFFER_BIT
                                                       : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // ---- meshes
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glUseProgram(g.mesh.id);
    Program& p = g.mesh;
    p.setMat4("u_viewProj", viewProj);
    p.setMat4("u_shadowMatrix", shadowMatrix);
    g.setFogUniforms(p, camPos);
    p.setVec3("u_lightDir", sunDir);
    p.setColor3("u_lightColor", sunColor);
    p.setColor3("u_ambient", rs.ambientLight);
    p.setInt("u_detail", detail ? 1 : 0);
    p.setFloat("u_shadowStrength", sun ? fmath::clamp01(sun->shadowStrength) : 0.0f);
    p.setInt("u_shadowMap", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.shadowTex);

    // Local lights nearest to the camera.
    std::vector<Light*> locals;
    for (Light* l : Light::all())
      if (l->type != LightType::Directional && l->isActiveAndEnabled() && l->intensity > 0) locals.push_back(l);
    std::sort(locals.begin(), locals.end(), [&](Light* a, Light* b) {
      return Vec3::distance(a->transform().position(), camPos) < Vec3::distance(b->transform().position(), camPos);
    });
    int localCount = static_cast<int>(std::min<std::size_t>(locals.size(), 4));
    p.setInt("u_localCount", detail ? localCount : 0);
    for (int i = 0; i < localCount; ++i) {
      Light* l = locals[static_cast<std::size_t>(i)];
      Vec3 pos = l->transform().position();
      Vec3 dir = l->direction();
      Color c = l->color * l->intensity;
      std::string idx = "[" + std::to_string(i) + "]";
      p.setVec4("u_localPos" + idx, pos.x, pos.y, pos.z, std::max(l->range, 0.01f));
      p.setVec4("u_localColor" + idx, c.r, c.g, c.b, 1.0f);
      float cosHalf = l->type == LightType::Spot ? std::cos(fmath::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad) : -2.0f;
      p.setVec4("u_localSpot" + idx, dir.x, dir.y, dir.z, cosHalf);
    }

    struct TransparentDraw {
      float distance;
      const Item* item;
      std::size_t submesh;
      const Material* material;
    };
    std::vector<TransparentDraw> transparent;
    auto drawSubmesh = [&](const Item& it, std::size_t s, const Material& m) {
      const GpuMesh::Range& range = it.mesh->submeshes[s];
      if (range.count == 0) return;
      float nm[9];
      normalMatrix(it.model, nm);
      p.setMat4("u_model", it.model);
      glUniformMatrix3fv(p.loc("u_normalMatrix"), 1, GL_FALSE, nm);
      glUniform4f(p.loc("u_color"), m.color.r, m.color.g, m.color.b, m.color.a);
      p.setInt("u_useVertexColor", m.useVertexColors ? 1 : 0);
      p.setInt("u_unlit", m.unlit ? 1 : 0);
      p.setColor3("u_emission", m.emissive() ? m.emissionColor : Color::black());
      p.setFloat("u_smoothness", m.smoothness);
      p.setInt("u_shadowsOn", shadows && it.renderer->receiveShadows ? 1 : 0);
      g.setBendUniforms(p, &m);
      if (m.doubleSided) glDisable(GL_CULL_FACE);
      else glEnable(GL_CULL_FACE);
      glBindVertexArray(it.mesh->vao);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(range.first * sizeof(std::uint32_t)));
      ++stats_.drawCalls;
      stats_.triangles += range.count / 3;
    };
    glDisable(GL_BLEND);
    // Near to far, so that hidden pixels fail the depth test before they are shaded.
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      return (a.center - camPos).sqrLength() - a.radius * a.radius < (b.center - camPos).sqrLength() - b.radius * b.radius;
    });
    for (const Item& it : items) {
      ++stats_.meshesDrawn;
      for (std::size_t s = 0; s < it.mesh->submeshes.size(); ++s) {
        const Material* m = materialOrDefault(it.renderer->materialForSubmesh(s));
        if (!m) continue;
        if (m->transparent()) {
          transparent.push_back({(it.center - camPos).sqrLength(), &it, s, m});
          continue;
        }
        drawSubmesh(it, s, *m);
      }
    }

    // ---- sky, after the opaque meshes: drawn at the far plane, it shades only uncovered pixels
    if (cam->clearFlags == CameraClear::Sky) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_FALSE);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      glUseProgram(g.sky.id);
      g.sky.setMat4("u_invViewProj", viewProj.inverse());
      g.sky.setVec3("u_cameraPos", camPos);
      g.sky.setColor3("u_zenith", rs.skyColor);
      Color horizon = rs.fog ? rs.fogColor : Color::lerp(rs.skyColor, Color::white(), 0.45f);
      if (rs.skyHorizonColor.a > 0) horizon = rs.skyHorizonColor;
      g.sky.setColor3("u_horizon", horizon);
      g.sky.setVec3("u_sunDir", sunDir);
      g.sky.setColor3("u_sunColor", sunColor);
      glBindVertexArray(g.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
      glDepthMask(GL_TRUE);
      glUseProgram(g.mesh.id);
    }

    // ---- transparent meshes, far to near, then lines and particles
    std::stable_sort(transparent.begin(), transparent.end(), [](const TransparentDraw& a, const TransparentDraw& b) {
      if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
      return a.distance > b.distance;
    });
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (const TransparentDraw& t : transparent) {
      if (t.material->blend == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      drawSubmesh(*t.item, t.submesh, *t.material);
    }

    glUseProgram(g.quad.id);
    Program& q = g.quad;
    q.setMat4("u_viewProj", viewProj);
    g.setFogUniforms(q, camPos);
    g.setBendUniforms(q, nullptr);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(g.quadVao);
    auto drawQuads = [&](const QuadGeometry& geo) {
      if (geo.indices.empty()) return;
      glBindBuffer(GL_ARRAY_BUFFER, g.quadVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geo.vertices.size() * sizeof(QuadVertex)), geo.vertices.data(),
                   GL_STREAM_DRAW);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(geo.indices.size() * sizeof(std::uint32_t)),
                   geo.indices.data(), GL_STREAM_DRAW);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(geo.indices.size()), GL_UNSIGNED_INT, nullptr);
      ++stats_.drawCalls;
      stats_.triangles += geo.indices.size() / 3;
    };
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    q.setInt("u_soft", 0);
    q.setInt("u_additive", 0);
    for (LineRenderer* l : LineRenderer::all()) {
      if (!l->isActiveAndEnabled()) continue;
      l->buildGeometry(camPos, g.scratch);
      drawQuads(g.scratch);
    }
    q.setInt("u_soft", 1);
    Vec3 camRight = cam->transform().right(), camUp = cam->transform().up();
    for (ParticleSystem* ps : ParticleSystem::all()) {
      if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
      bool additive = ps->blend == BlendMode::Additive;
      q.setInt("u_additive", additive ? 1 : 0);
      if (additive) glBlendFunc(GL_ONE, GL_ONE);
      else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      ps->buildGeometry(camPos, camRight, camUp, g.scratch);
      drawQuads(g.scratch);
    }
    glDepthMask(GL_TRUE);
  } else {
    Color c = rs.fogColor;
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // ---- overlays
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (OverlayPass* pass : std::vector<OverlayPass*>(overlayPasses())) {
    glBindFramebuffer(GL_FRAMEBUFFER, g.drawFbo);
    glViewport(0, 0, w, h);
    Engine::guard("overlay pass", [&] { pass->drawOverlay(w, h); });
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);

  // ---- resolve and present
  if (g.drawFbo != g.fbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.drawFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  g.frameReady = true;
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    ++glErrors_;
    Log::error("OpenGL error " + std::to_string(err) + " in the frame");
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  window_->swapBuffers();
  g.collectGarbage();
}

RgbaImage RenderSystem::captureFrame() const {
  if (!window_) throw Failure("Cannot take a screenshot: there is no window (headless run)");
  if (!hasFrame()) throw Failure("Cannot take a screenshot: no frame has been rendered yet");
  window_->makeCurrent();
  RgbaImage img;
  img.width = gpu_->fbWidth;
  img.height = gpu_->fbHeight;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  img.pixels.resize(raw.size());
  std::size_t row = static_cast<std::size_t>(img.width) * 4;
  for (int y = 0; y < img.height; ++y)
    std::copy_n(raw.data() + static_cast<std::size_t>(img.height - 1 - y) * row, row, img.pixels.data() + static_cast<std::size_t>(y) * row);
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

void RenderSystem::saveScreenshot(const std::string& path) const { writePng(path, captureFrame()); }

}  // namespace roadvex::platform
