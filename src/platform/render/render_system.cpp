/*
 * Draws the scene through the main camera with OpenGL and can read a frame back as an image.
 * renderFrame picks the target, calls drawFrame and brings the result to the window. drawFrame
 * goes through shadow map, opaque meshes, sky, transparent meshes, lines, particles and overlays
 * in that order, because the later steps rely on the depth and colour left by the earlier ones. GL
 * objects and the reused frame lists live in Gpu, which is made on the first frame and has to be
 * destroyed with the window's context current.
 */
#include "platform/render/render_system.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/frustum.hpp"
#include "platform/render/gpu_mesh_cache.hpp"
#include "platform/render/light.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/overlay_registry.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_settings.hpp"
#include "platform/render/shader_globals.hpp"
#include "platform/render/shader_program.hpp"
#include "platform/render/shaders.hpp"
#include "platform/render/window.hpp"

namespace roadvex::platform {
namespace {

// Maps a box centred on the view axis to -1..1, with depth n going to -1 and f to 1: for -300 and
// 300, a depth of 150 becomes 0.5. The entries not written here rely on what a default Mat4 holds.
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
  // Reading the inverse with row and column swapped transposes it. Normals need this under uneven
  // scale: a model stretched by 2 along x scales the x of its normals by 0.5, which keeps them at
  // right angles to the surface.
  Mat4 inv = model.inverse();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

// What a renderer without materials draws with: plain light grey.
const Material* materialOrDefault(const Material* m) {
  // One shared object with a fixed address, so the pointer comparisons that skip repeated material
  // uniforms work for it too.
  static const Material fallback(Color{0.8f, 0.8f, 0.8f, 1});
  return m ? m : &fallback;
}

// Program variants: the features a program is compiled with. The fog curve takes two bits, the
// number of local lights (0 to kMaxLocalLights) the bits above.
enum Feature : unsigned { kVertexLit = 1, kDetail = 2, kShadows = 4 };
// Bits 0 to 2 hold the features, 3 and 4 the fog curve, and those from 5 up the light count.
// Detail with linear fog and two local lights is 2 + (1 << 3) + (2 << 5) = 74.
constexpr unsigned kFogShift = 3, kLocalShift = 5;
constexpr std::size_t kMaxLocalLights = 4;
// Five light counts times 32 lower combinations give 160 slots; the largest feature value, four
// lights with all lower bits set, is 159.
constexpr std::size_t kMeshVariants = (kMaxLocalLights + 1) << kLocalShift, kFogVariants = 4;

// Zero stands for no fog, so the modes are shifted up by one. The order of FogMode has to match
// the fog table in defines.
unsigned fogBits(const RenderSettings& rs) { return rs.fog ? static_cast<unsigned>(rs.fogMode) + 1 : 0; }

std::string defines(unsigned features) {
  std::string d;
  if (features & kVertexLit) d += "#define VERTEX_LIT\n";
  if (features & kDetail) d += "#define DETAIL\n";
  if (features & kShadows) d += "#define SHADOWS\n";
  static const char* const fog[] = {"", "#define FOG_LINEAR\n", "#define FOG_EXP\n", "#define FOG_EXP2\n"};
  d += fog[(features >> kFogShift) & 3];
  d += "#define LOCAL_LIGHTS " + std::to_string(features >> kLocalShift) + "\n";
  return d;
}

// These three tables are indexed by local light, so each needs at least kMaxLocalLights entries;
// raising that limit means extending them.
constexpr const char* kLocalPos[4] = {"u_localPos[0]", "u_localPos[1]", "u_localPos[2]", "u_localPos[3]"};
constexpr const char* kLocalColor[4] = {"u_localColor[0]", "u_localColor[1]", "u_localColor[2]", "u_localColor[3]"};
constexpr const char* kLocalSpot[4] = {"u_localSpot[0]", "u_localSpot[1]", "u_localSpot[2]", "u_localSpot[3]"};

// The world bend of this frame, read once from the shader globals.
struct Bend {
  Vec3 amount, origin;
  float falloff = 0, power = 1;
  // Read once a frame and applied to the depth, mesh and quad programs alike, so that shadows,
  // meshes, lines and particles are bent by the same values.
  static Bend current() {
    Bend b;
    Vec4 a = ShaderGlobals::getVector("_BendAmount"), o = ShaderGlobals::getVector("_BendOrigin");
    b.amount = {a.x, a.y, a.z};
    b.origin = {o.x, o.y, o.z};
    b.falloff = ShaderGlobals::getFloat("_BendFalloff");
    b.power = ShaderGlobals::hasFloat("_Power") ? ShaderGlobals::getFloat("_Power") : 1.0f;
    return b;
  }
  void apply(ShaderProgram& p) const {
    p.setVec3("u_bendAmount", amount);
    p.setVec3("u_bendOrigin", origin);
    p.setFloat("u_bendFalloff", falloff);
    p.setFloat("u_bendPower", power);
  }
};

// A material's own bend ("_BendAmount" from its origin, growing with height over "_BendHeight").
void applyMaterialBend(ShaderProgram& p, const Material* material) {
  float height = material && material->hasFloat("_BendHeight") ? material->getFloat("_BendHeight") : 0.0f;
  if (material && height > 0 && material->hasVector("_BendAmount")) {
    Vec4 ma = material->getVector("_BendAmount");
    Vec4 mo = material->getVector("_BendOrigin");
    p.setVec3("u_matBend", {ma.x, ma.y, ma.z});
    p.setVec3("u_matBendOrigin", {mo.x, mo.y, mo.z});
    p.setFloat("u_matBendHeight", height);
  } else {
    // Has to be written even when there is no bend: a program keeps its uniform values, and the
    // previous material's height would otherwise stay in force.
    p.setFloat("u_matBendHeight", 0.0f);
  }
}

void applyFog(ShaderProgram& p, const RenderSettings& rs, const Vec3& cameraPos) {
  p.setColor3("u_fogColor", rs.fogColor);
  p.setVec3("u_fogParams", {rs.fogStartDistance, rs.fogEndDistance, rs.fogDensity});
  p.setVec3("u_cameraPos", cameraPos);
}

// A renderer that passed culling, with what its draws need.
struct Item {
  MeshRenderer* renderer;
  GpuMesh* mesh;
  Mat4 model;
  // The bounding sphere after the world bend, tested against both the camera's and the light's
  // frustum.
  Vec3 center;
  float radius;
  // Drawn with the shadow-receiving program: receives shadows and lies within the shadow map.
  bool shadowed;
};

struct Draw {
  float key;  // opaque: distance to the bounding sphere; transparent: distance to its centre
  // Points into Gpu::items, so that vector must not grow once draws have been listed.
  const Item* item;
  std::size_t submesh;
  const Material* material;
};

// The draw lists are filled in the order of the item vector, submesh by submesh: as the last key
// of a sort this gives a stable sort's order without the buffer std::stable_sort allocates.
bool listedBefore(const Draw& a, const Draw& b) {
  // Comparing the item pointers gives the list order because the items lie in one vector.
  return a.item != b.item ? a.item < b.item : a.submesh < b.submesh;
}

}  // namespace

// Owns the GL objects of the renderer. Constructing and destroying it both call GL, so the
// window's context must be current for either.
struct RenderSystem::Gpu {
  std::array<std::unique_ptr<ShaderProgram>, kMeshVariants> meshPrograms;
  std::array<std::unique_ptr<ShaderProgram>, kFogVariants> quadPrograms;
  std::unique_ptr<ShaderProgram> depth, sky;
  // Bound for the sky, which reads no vertex attributes; a core profile context still refuses to
  // draw without a vertex array.
  GLuint emptyVao = 0;
  GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
  // A kept frame is drawn to `drawFbo` (multisampled when antialiasing), resolves into `fbo`, which
  // keeps it for screenshots (`frameKept`), and is copied to the window. Otherwise it is drawn
  // straight into the window and `fbo` serves screenshots only.
  GLuint fbo = 0, colorRb = 0, depthRb = 0;
  // Without multisampling drawFbo is the same object as fbo, which is why releaseFramebuffer
  // compares the two before deleting.
  GLuint drawFbo = 0, msColorRb = 0, msDepthRb = 0;
  int fbWidth = 0, fbHeight = 0, fbSamples = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  GpuMeshCache meshes;
  long frame = 0;
  bool frameReady = false, frameKept = false;
  // Shared by the line renderers and particle systems in turn: each fills it, and it is uploaded
  // before the next one overwrites it.
  QuadGeometry scratch;
  // The lists of one frame, kept so that their storage is reused.
  std::vector<Item> items, casters;
  std::vector<Draw> opaque, transparent;
  std::vector<Light*> locals;
  std::vector<OverlayPass*> passes;

  Gpu() {
    // Room for the quads of a large burst of particles, so that a new peak in play does not grow it.
    constexpr std::size_t kReservedQuads = 2048;
    scratch.vertices.reserve(kReservedQuads * 4);
    scratch.indices.reserve(kReservedQuads * 6);
    std::string bend = shaders::kBend;
    depth = std::make_unique<ShaderProgram>("", bend + shaders::kDepthVertex, shaders::kDepthFragment, "depth");
    sky = std::make_unique<ShaderProgram>("", shaders::kSkyVertex, shaders::kSkyFragment, "sky");
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glGenBuffers(1, &quadIbo);
    // The vertex array remembers the attribute layout and the index buffer, so both are set while
    // it is bound. drawQuads then needs only this vertex array and, for its upload, the vertex
    // buffer.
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
    // The programs are freed after this body, when the unique_ptr members go, so the context must
    // stay current until the whole object is gone.
    meshes.release();
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &quadVao);
    glDeleteBuffers(1, &quadVbo);
    glDeleteBuffers(1, &quadIbo);
    releaseFramebuffer();
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
  }

  // Programs are compiled on first use, so a run compiles only the variants it draws with.
  ShaderProgram& meshProgram(unsigned features) {
    auto& p = meshPrograms[features % kMeshVariants];
    if (!p) {
      std::string common = std::string(shaders::kFog) + shaders::kLighting;
      p = std::make_unique<ShaderProgram>(defines(features), shaders::kBend + common + shaders::kMeshVertex,
                                          common + shaders::kMeshFragment, "mesh");
    }
    return *p;
  }

  ShaderProgram& quadProgram(unsigned fog) {
    auto& p = quadPrograms[fog % kFogVariants];
    if (!p)
      p = std::make_unique<ShaderProgram>(defines(fog << kFogShift), std::string(shaders::kBend) + shaders::kQuadVertex,
                                          std::string(shaders::kFog) + shaders::kQuadFragment, "quad");
    return *p;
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
      // A request for 8 samples becomes 4 where the driver allows no more.
      samples = std::min(samples, static_cast<int>(maxSamples));
    }
    // One sample is the same as none; both are stored as 0, so the size check below compares like
    // with like.
    if (samples < 2) samples = 0;
    if (fbo && w == fbWidth && h == fbHeight && samples == fbSamples) return;
    releaseFramebuffer();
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
    // The map is rebuilt only when its size changes; its contents are cleared and redrawn in each
    // shadow pass.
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
    // With comparison on, a shadow lookup returns the result of the depth test instead of the
    // depth. Linear filtering then blends neighbouring results, which softens the shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // The framebuffer has depth but no colour attachment; without these two calls, older GL
    // versions would report it as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      throw Failure("The shadow map frame buffer is incomplete");
  }
};

RenderSystem::RenderSystem(Window* window) : window_(window) {}

RenderSystem::~RenderSystem() {
  if (framesDrawn_ > 0) {
    const double n = static_cast<double>(framesDrawn_);
    char line[240];
    std::snprintf(line, sizeof line,
                  "Rendered %ld frames: %.1f draw calls, %.0f triangles, %.0f shadow map triangles and %.2f mesh uploads a frame",
                  framesDrawn_, drawCallsSum_ / n, trianglesSum_ / n, shadowTrianglesSum_ / n, uploadsSum_ / n);
    Log::info(line);
  }
  if (gpu_ && window_) {
    // The GL objects can be deleted only while their context is current.
    window_->makeCurrent();
    gpu_.reset();
  }
}

void RenderSystem::onRender() { renderFrame(); }

bool RenderSystem::hasFrame() const { return gpu_ && gpu_->frameReady; }

// Shows the frame that renderFrame held back under presentsLate. The flag is cleared first, so a
// second call does nothing. renderFrame calls this itself at its start, so a frame nobody has
// presented still appears before the next one is drawn.
void RenderSystem::presentPendingFrame() {
  if (!framePending_ || !window_) return;
  framePending_ = false;
  window_->makeCurrent();
  window_->swapBuffers();
}

void RenderSystem::renderFrame() {
  if (!window_) return;
  presentPendingFrame();
  window_->makeCurrent();
  if (!gpu_) gpu_ = std::make_unique<Gpu>();
  Gpu& g = *gpu_;
  ++g.frame;
  stats_ = RenderStats{};
  const long uploadsBefore = g.meshes.uploads();
  // A drawable size of zero is raised to one pixel, since a framebuffer without size would be
  // incomplete.
  int w = std::max(window_->drawableWidth(), 1), h = std::max(window_->drawableHeight(), 1);
  const int samples = QualitySettings::level() == QualitySettings::kHigh ? antialiasingSamples : 0;
  // Multisampling is done in an off-screen buffer here, so it implies a kept frame even when
  // keepsFrames is off.
  g.frameKept = keepsFrames || samples > 1;
  if (g.frameKept) {
    g.ensureFramebuffer(w, h, samples);
    drawFrame(g.drawFbo, w, h);
    // A multisampled buffer has to be resolved into single samples before it can be read back.
    // Without multisampling both names are the same object and there is nothing to copy.
    if (g.drawFbo != g.fbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, g.drawFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.fbo);
      glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else {
    drawFrame(0, w, h);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  g.frameReady = true;
  GLenum err = glGetError();
  // At most one error is counted and logged per frame. The loop empties the remaining ones, so
  // that they are not blamed on the next frame.
  if (err != GL_NO_ERROR) {
    ++glErrors_;
    Log::error("OpenGL error " + std::to_string(err) + " in the frame");
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  // Flushing hands the commands to the driver now, so the GPU can work while the program goes on;
  // the swap waits for presentPendingFrame.
  if (presentsLate) {
    glFlush();
    framePending_ = true;
  } else {
    window_->swapBuffers();
  }
  stats_.meshUploads = static_cast<int>(g.meshes.uploads() - uploadsBefore);
  ++framesDrawn_;
  drawCallsSum_ += stats_.drawCalls;
  trianglesSum_ += static_cast<double>(stats_.triangles);
  shadowTrianglesSum_ += static_cast<double>(stats_.shadowTriangles);
  uploadsSum_ += stats_.meshUploads;
  // Drop GPU meshes whose source is gone or that were not drawn for ten seconds.
  if (g.frame % 120 == 0) g.meshes.collect(g.frame, 600);
}

// Draws the whole frame into the given framebuffer, 0 being the window, and adds to stats_. Both
// renderFrame and captureFrame call it, so it sets the state it needs itself. Without a main
// camera it clears to the fog colour and draws only the overlays.
void RenderSystem::drawFrame(unsigned framebuffer, int w, int h) {
  Gpu& g = *gpu_;
  const RenderSettings& rs = RenderSettings::current();
  Camera* cam = Camera::main();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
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
    // Without a sun the programs still get a valid direction; the black colour takes its light
    // away.
    Vec3 sunDir = sun ? sun->direction() : Vec3{0.3f, -0.8f, 0.5f}.normalized();
    Color sunColor = sun ? sun->color * sun->intensity : Color::black();
    bool detail = ShaderGlobals::maximumLOD() >= 300;
    const Bend bend = Bend::current();

    // Visible renderers (bounds bent like the vertices, so bent geometry is not culled wrongly).
    g.items.clear();
    g.casters.clear();
    for (MeshRenderer* r : MeshRenderer::all()) {
      if (!r->isActiveAndEnabled()) continue;
      // Fetched before any culling because the bounds come from the GPU mesh. Meshes outside the
      // view are therefore uploaded and marked as used too.
      GpuMesh* gm = g.meshes.get(r->mesh(), r->meshRevision(), g.frame);
      if (!gm) continue;
      const Mat4& model = r->transform().localToWorld();
      Vec3 lo, hi;
      // The three bits of i choose between minimum and maximum on each axis: i = 5 takes the
      // largest x, the smallest y and the largest z.
      for (int i = 0; i < 8; ++i) {
        Vec3 c{(i & 1) ? gm->boundsMax.x : gm->boundsMin.x, (i & 2) ? gm->boundsMax.y : gm->boundsMin.y,
               (i & 4) ? gm->boundsMax.z : gm->boundsMin.z};
        Vec3 p = model.transformPoint(c);
        lo = i == 0 ? p : Vec3::min(lo, p);
        hi = i == 0 ? p : Vec3::max(hi, p);
      }
      Vec3 center = (lo + hi) * 0.5f;
      float radius = (hi - lo).length() * 0.5f;
      Vec3 bent = ShaderGlobals::bendPoint(center);
      // The vertices around the centre may bend by a different amount than the centre itself, so
      // the sphere grows by a quarter of its shift: a shift of 8 adds 2.
      radius += (bent - center).length() * 0.25f;
      Item item{r, gm, model, bent, radius, false};
      // Listed before the camera test, since an object outside the view can still throw its shadow
      // into it.
      if (r->castShadows) g.casters.push_back(item);
      if (!frustum.sphereVisible(bent, radius)) {
        ++stats_.meshesCulled;
        continue;
      }
      g.items.push_back(item);
    }

    // ---- shadow map of the sun
    bool shadows = sun && sun->shadows != LightShadows::None && QualitySettings::shadowsAllowed();
    Mat4 shadowMatrix;
    Frustum lightFrustum;
    if (shadows) {
      g.ensureShadowMap(std::clamp(shadowMapSize, 256, 4096));
      // The map covers a square with sides of shadowDistance, moved ahead so that most of it lies
      // in front of the camera. With a distance of 100, half is 50 and the focus lies 40 ahead at
      // the camera's height.
      float half = shadowDistance * 0.5f;
      Vec3 fwd = cam->transform().forward();
      Vec3 focus = camPos + Vec3{fwd.x, 0, fwd.z}.normalized() * (half * 0.8f);
      // The up vector must not run parallel to the direction, so a nearly vertical sun uses
      // forward instead.
      Quat lightRot = Quat::lookRotation(sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
      Mat4 lightView = Mat4::rotation(lightRot.conjugate());
      // Snap the focus to whole shadow texels so the shadows do not shimmer as the camera moves.
      Vec3 f = lightView.transformPoint(focus);
      // With a half size of 50 and 2048 texels, a texel covers 100 / 2048, about 0.049 units.
      float texel = 2.0f * half / static_cast<float>(g.shadowSize);
      f.x = std::floor(f.x / texel) * texel;
      f.y = std::floor(f.y / texel) * texel;
      // Moves the snapped focus to the origin of light space, so that the symmetric projection
      // below is centred on it.
      lightView = Mat4::translation(Vec3{-f.x, -f.y, -f.z}) * lightView;
      Mat4 lightProj = orthographic(half, half, -300.0f, 300.0f);
      Mat4 lightViewProj = lightProj * lightView;
      // Scales and then shifts the -1..1 of clip space to the 0..1 of texture lookups: -1 becomes
      // 0 and 0 becomes 0.5.
      Mat4 bias = Mat4::translation({0.5f, 0.5f, 0.5f}) * Mat4::scaling({0.5f, 0.5f, 0.5f});
      shadowMatrix = bias * lightViewProj;
      lightFrustum = Frustum::fromMatrix(lightViewProj);

      glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
      glViewport(0, 0, g.shadowSize, g.shadowSize);
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDisable(GL_BLEND);
      // Faces turned away from the sun lie behind the faces turned to it: culling them leaves the
      // map the same for closed meshes and halves what the rasteriser fills. Double-sided
      // materials keep both sides.
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
      int casterCull = -1;
      glEnable(GL_POLYGON_OFFSET_FILL);
      // Pushes the stored depths away from the light a little, so that lit surfaces do not shadow
      // themselves through rounding.
      glPolygonOffset(1.5f, 3.0f);
      ShaderProgram& d = *g.depth;
      d.use();
      d.setMat4("u_viewProj", lightViewProj);
      bend.apply(d);
      const Material* bentBy = nullptr;
      bool first = true;
      for (Item& it : g.casters) {
        if (!lightFrustum.sphereVisible(it.center, it.radius)) continue;
        d.setMat4("u_model", it.model);
        glBindVertexArray(it.mesh->vao);
        for (std::size_t s = 0; s < it.mesh->submeshes.size(); ++s) {
          const Material* m = materialOrDefault(it.renderer->materialForSubmesh(s));
          // Transparent sub-meshes cast no shadow.
          if (m->transparent() || it.mesh->submeshes[s].count == 0) continue;
          if (first || m != bentBy) applyMaterialBend(d, m);
          first = false;
          bentBy = m;
          const int cull = m->doubleSided ? 0 : 1;
          if (cull != casterCull) {
            if (cull) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
            casterCull = cull;
          }
          glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(it.mesh->submeshes[s].count), GL_UNSIGNED_INT,
                         reinterpret_cast<void*>(it.mesh->submeshes[s].first * sizeof(std::uint32_t)));
          ++stats_.drawCalls;
          stats_.shadowTriangles += it.mesh->submeshes[s].count / 3;
        }
      }
      glDisable(GL_POLYGON_OFFSET_FILL);
      // The shadow pass had bound its own framebuffer and viewport; the scene goes back to the
      // caller's target.
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      glViewport(0, 0, w, h);
      stats_.shadowsDrawn = true;
    }

    // ---- clear
    Color clear = cam->clearFlags == CameraClear::SolidColor ? cam->backgroundColor : rs.fogColor;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(cam->clearFlags == CameraClear::DepthOnly ? GL_DEPTH_BUFFER_BIT
                                                       : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // ---- meshes
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Set again although the shadow pass uses the same values, because that block may not have
    // run.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Local lights nearest to the camera, on the quality levels that draw them.
    g.locals.clear();
    if (detail) {
      for (Light* l : Light::all())
        if (l->type != LightType::Directional && l->isActiveAndEnabled() && l->intensity > 0) g.locals.push_back(l);
      std::sort(g.locals.begin(), g.locals.end(), [&](Light* a, Light* b) {
        return Vec3::distance(a->transform().position(), camPos) < Vec3::distance(b->transform().position(), camPos);
      });
      if (g.locals.size() > kMaxLocalLights) g.locals.resize(kMaxLocalLights);
    }
    unsigned features = fogBits(rs) << kFogShift;
    if (QualitySettings::perVertexLighting()) features |= kVertexLit;
    // The number of local lights is part of the program variant, so a change in it can bring
    // another program into use.
    if (detail) features |= kDetail | static_cast<unsigned>(g.locals.size()) << kLocalShift;
    // Receivers the shadow map does not reach draw with the program that has no shadow lookups:
    // their shadow factor would be 1 everywhere.
    ShaderProgram& plain = g.meshProgram(features);
    ShaderProgram* shadowing = shadows ? &g.meshProgram(features | kShadows) : nullptr;
    // Uniform values belong to one program, so both variants need the full set; shadowing is null
    // when no shadows are drawn.
    for (ShaderProgram* prog : {&plain, shadowing}) {
      if (!prog) continue;
      ShaderProgram& p = *prog;
      p.use();
      p.setMat4("u_viewProj", viewProj);
      applyFog(p, rs, camPos);
      bend.apply(p);
      p.setVec3("u_lightDir", sunDir);
      p.setColor3("u_lightColor", sunColor);
      p.setColor3("u_ambient", rs.ambientLight);
      for (std::size_t i = 0; i < g.locals.size(); ++i) {
        Light* l = g.locals[i];
        Vec3 pos = l->transform().position();
        Vec3 dir = l->direction();
        Color c = l->color * l->intensity;
        p.setVec4(kLocalPos[i], pos.x, pos.y, pos.z, std::max(l->range, 0.01f));
        p.setVec4(kLocalColor[i], c.r, c.g, c.b, 1.0f);
        // The cosine of half the spot angle: 60 degrees gives cos 30, about 0.866. Lights that are
        // not spots get -2, which lies below any cosine, so no direction falls outside it.
        float cosHalf = l->type == LightType::Spot ? std::cos(fmath::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad) : -2.0f;
        p.setVec4(kLocalSpot[i], dir.x, dir.y, dir.z, cosHalf);
      }
    }
    if (shadowing) {
      ShaderProgram& p = *shadowing;
      p.setMat4("u_shadowMatrix", shadowMatrix);
      p.setFloat("u_shadowStrength", sun ? fmath::clamp01(sun->shadowStrength) : 0.0f);
      // Names texture unit 0, where the shadow map is bound just below.
      p.setInt("u_shadowMap", 0);
      p.setVec2("u_shadowTexel", 1.0f / static_cast<float>(g.shadowSize), 1.0f / static_cast<float>(g.shadowSize));
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, g.shadowTex);
      for (Item& it : g.items)
        it.shadowed = it.renderer->receiveShadows && lightFrustum.sphereVisible(it.center, it.radius);
    }

    // Uniforms are set only when the program, the item or the material changes from the previous draw.
    ShaderProgram* current = nullptr;
    const Item* lastItem = nullptr;
    const Material* lastMaterial = nullptr;
    int lastCull = -1;
    // Draws one sub-mesh for both the opaque and the transparent list. The remembered state
    // carries over between the lists, so code that binds another program or vertex array in
    // between has to reset it, as the sky does.
    auto drawSubmesh = [&](const Draw& d) {
      const Item& it = *d.item;
      const Material& m = *d.material;
      const GpuMesh::Range& range = it.mesh->submeshes[d.submesh];
      // An item is marked shadowed only when the shadow program exists, so the pointer is not null
      // here.
      ShaderProgram* wanted = it.shadowed ? shadowing : &plain;
      if (wanted != current) {
        wanted->use();
        current = wanted;
        // The model and material uniforms were set in the other program, so they have to be sent
        // again to this one.
        lastItem = nullptr;
        lastMaterial = nullptr;
      }
      ShaderProgram& p = *current;
      if (&it != lastItem) {
        float nm[9];
        normalMatrix(it.model, nm);
        p.setMat4("u_model", it.model);
        p.setMat3("u_normalMatrix", nm);
        // The vertex array is tied to the item, not to the material, so consecutive sub-meshes of
        // one item bind it once.
        glBindVertexArray(it.mesh->vao);
        lastItem = &it;
      }
      if (&m != lastMaterial) {
        glUniform4f(p.loc("u_color"), m.color.r, m.color.g, m.color.b, m.color.a);
        p.setInt("u_useVertexColor", m.useVertexColors ? 1 : 0);
        p.setInt("u_unlit", m.unlit ? 1 : 0);
        p.setColor3("u_emission", m.emissive() ? m.emissionColor : Color::black());
        p.setFloat("u_smoothness", m.smoothness);
        p.setInt("u_doubleSided", m.doubleSided ? 1 : 0);
        applyMaterialBend(p, &m);
        lastMaterial = &m;
      }
      int cull = m.doubleSided ? 0 : 1;
      if (cull != lastCull) {
        if (cull) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        lastCull = cull;
      }
      // The last argument is a byte offset into the bound index buffer: a range starting at index
      // 300 begins at byte 1200.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(range.first * sizeof(std::uint32_t)));
      ++stats_.drawCalls;
      stats_.triangles += range.count / 3;
    };

    g.opaque.clear();
    g.transparent.clear();
    for (const Item& it : g.items) {
      ++stats_.meshesDrawn;
      const float toCenter = (it.center - camPos).length();
      for (std::size_t s = 0; s < it.mesh->submeshes.size(); ++s) {
        if (it.mesh->submeshes[s].count == 0) continue;
        const Material* m = materialOrDefault(it.renderer->materialForSubmesh(s));
        // The squared distance sorts the same as the distance itself. Opaque draws use the near
        // side of the sphere instead: a centre 10 away with radius 3 gives 7, and a camera inside
        // the sphere gives 0.
        if (m->transparent()) g.transparent.push_back({toCenter * toCenter, &it, s, m});
        else g.opaque.push_back({std::max(toCenter - it.radius, 0.0f), &it, s, m});
      }
    }
    glDisable(GL_BLEND);
    // Lower render queues first; near to far within one, so that hidden pixels fail the depth test
    // before they are shaded (a mesh around the camera counts as nearest).
    std::sort(g.opaque.begin(), g.opaque.end(), [](const Draw& a, const Draw& b) {
      if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
      return a.key != b.key ? a.key < b.key : listedBefore(a, b);
    });
    for (const Draw& d : g.opaque) drawSubmesh(d);

    // ---- sky, after the opaque meshes: drawn at the far plane, it shades only uncovered pixels
    if (cam->clearFlags == CameraClear::Sky) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      // The sky is tested against depth but leaves none, so the depth buffer keeps only what the
      // meshes wrote.
      glDepthMask(GL_FALSE);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      // Culling was switched off directly, so the remembered value is brought into line; otherwise
      // the next single-sided mesh could be drawn without culling.
      lastCull = 0;
      ShaderProgram& sky = *g.sky;
      sky.use();
      // The inverse leads from screen positions back into the world, which gives the sky a view
      // direction for each pixel.
      sky.setMat4("u_invViewProj", viewProj.inverse());
      sky.setVec3("u_cameraPos", camPos);
      sky.setColor3("u_zenith", rs.skyColor);
      // The horizon takes the fog colour, or without fog a mix 45 percent of the way from the sky
      // colour to white. An explicit horizon colour with any alpha overrides both.
      Color horizon = rs.fog ? rs.fogColor : Color::lerp(rs.skyColor, Color::white(), 0.45f);
      if (rs.skyHorizonColor.a > 0) horizon = rs.skyHorizonColor;
      sky.setColor3("u_horizon", horizon);
      sky.setVec3("u_sunDir", sunDir);
      sky.setColor3("u_sunColor", sunColor);
      glBindVertexArray(g.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
      glDepthMask(GL_TRUE);
      // The sky left its own program and vertex array bound; clearing this makes the next mesh
      // bind and set everything again.
      current = nullptr;
    }

    // ---- transparent meshes, far to near, then lines and particles
    std::sort(g.transparent.begin(), g.transparent.end(), [](const Draw& a, const Draw& b) {
      if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
      return a.key != b.key ? a.key > b.key : listedBefore(a, b);
    });
    glEnable(GL_BLEND);
    // Transparent surfaces are hidden by opaque ones but write no depth, so one of them cannot cut
    // away another drawn after it.
    glDepthMask(GL_FALSE);
    for (const Draw& t : g.transparent) {
      // Additive materials add their colour weighted by alpha and never darken what is behind. The
      // other mode has its own alpha factors: 0.5 drawn over 0 stores 0.5, where the colour
      // factors would store 0.25.
      if (t.material->blend == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      drawSubmesh(t);
    }

    ShaderProgram& q = g.quadProgram(fogBits(rs));
    q.use();
    q.setMat4("u_viewProj", viewProj);
    applyFog(q, rs, camPos);
    bend.apply(q);
    // Lines and particles have no material bend; null writes a height of 0, so only the world bend
    // applies.
    applyMaterialBend(q, nullptr);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(g.quadVao);
    auto drawQuads = [&](const QuadGeometry& geo) {
      if (geo.indices.empty()) return;
      // The vertex buffer has to be bound for the upload because a vertex array does not remember
      // this binding. The index buffer comes with quadVao, which must therefore still be bound.
      glBindBuffer(GL_ARRAY_BUFFER, g.quadVbo);
      // Replacing the whole store lets the driver supply fresh memory when an earlier draw still
      // reads the old contents.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geo.vertices.size() * sizeof(QuadVertex)), geo.vertices.data(),
                   GL_STREAM_DRAW);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(geo.indices.size() * sizeof(std::uint32_t)),
                   geo.indices.data(), GL_STREAM_DRAW);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(geo.indices.size()), GL_UNSIGNED_INT, nullptr);
      ++stats_.drawCalls;
      stats_.triangles += geo.indices.size() / 3;
    };
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Lines are drawn with u_soft at 0 and particles with 1; both share this program.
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
      // Unlike additive meshes, these are added without an alpha weight in the blending;
      // u_additive tells the shader which case it serves.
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
  // Overlay passes start without a bound program or vertex array, so they have to bring their own.
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // A copy: a pass may register or remove passes while drawing.
  g.passes.assign(overlayPasses().begin(), overlayPasses().end());
  for (OverlayPass* pass : g.passes) {
    // Bound anew for each pass, since the one before may have left another target or viewport.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, w, h);
    // Captured by value: small enough for std::function to hold without allocating.
    Engine::guard("overlay pass", [pass, w, h] { pass->drawOverlay(w, h); });
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

RgbaImage RenderSystem::captureFrame() {
  if (!window_) throw Failure("Cannot take a screenshot: there is no window (headless run)");
  if (!hasFrame()) throw Failure("Cannot take a screenshot: no frame has been rendered yet");
  window_->makeCurrent();
  if (!gpu_->frameKept) {
    // The window's back buffer is undefined after the swap: draw the scene again off-screen. The
    // frame's statistics stay those of the frame presented.
    const RenderStats presented = stats_;
    const int w = std::max(window_->drawableWidth(), 1), h = std::max(window_->drawableHeight(), 1);
    // Zero samples make drawFbo and fbo the same object, so the pixels can be read without
    // resolving. The call also reallocates when the window size has changed.
    gpu_->ensureFramebuffer(w, h, 0);
    // This runs the overlay passes a further time for the same frame.
    drawFrame(gpu_->fbo, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    stats_ = presented;
  }
  RgbaImage img;
  // The size of the stored frame, not of the window, which may have been resized since that frame
  // was drawn.
  img.width = gpu_->fbWidth;
  img.height = gpu_->fbHeight;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->fbo);
  // Rows are packed without padding, as the row arithmetic below expects.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  img.pixels.resize(raw.size());
  std::size_t row = static_cast<std::size_t>(img.width) * 4;
  // GL returns the bottom row first while RgbaImage starts at the top: with a height of 3, output
  // row 0 comes from raw row 2.
  for (int y = 0; y < img.height; ++y)
    std::copy_n(raw.data() + static_cast<std::size_t>(img.height - 1 - y) * row, row, img.pixels.data() + static_cast<std::size_t>(y) * row);
  // Blending leaves varying alpha in the buffer; full alpha makes the screenshot opaque.
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

void RenderSystem::saveScreenshot(const std::string& path) { writePng(path, captureFrame()); }

}  // namespace roadvex::platform
