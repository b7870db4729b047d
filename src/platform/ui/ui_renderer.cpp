/*
 * Draws one frame of the interface over the scene: drawOverlay has the layout and widget mesh
 * built, the batcher turns that mesh into draw commands over the atlas, and draw uploads and
 * issues them. GL objects are made on the first draw that has something to show, so every call
 * that reaches GL needs the context current. Textures keep their own GL name and dirty state, and
 * are brought up to date just before the command that uses them. Both programs share one vertex
 * layout and one vertex array.
 */
#include "platform/ui/ui_renderer.hpp"

#include <epoxy/gl.h>

#include <cmath>
#include <string>

#include "platform/core/device.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/render/shader_program.hpp"
#include "platform/ui/ui.hpp"

namespace roadvex::platform {

namespace {

// Positions arrive in screen pixels with the origin at the bottom left. On an 800 x 600 screen,
// (400, 300) becomes (0, 0) in clip space and (0, 0) becomes (-1, -1). Style and outline are flat
// because they are settings of a whole glyph, not values to blend across it.
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aStyle;
layout(location = 4) in vec4 aOutline;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out vec2 vStyle;
flat out vec4 vOutline;
void main() {
  vUv = aUv;
  vColor = aColor;
  vStyle = aStyle;
  vOutline = aOutline;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Sprites and distance-field text are separate programs: llvmpipe pays for both sides of a
// uniform branch on every pixel, and text's derivatives and smoothsteps cost several times a
// sprite's one texture read. The sprite program reads with an explicit (zero) bias, which keeps
// llvmpipe off its linear fast path: that path draws mipmapped sprites (the few too large for the
// atlas) as solid squares.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec2 vStyle;    // distance text: edge threshold, outline band width
flat in vec4 vOutline;  // distance text: outline colour
uniform sampler2D uTexture;
uniform float uBias;
out vec4 fragColor;
void main() {
#ifndef DISTANCE_TEXT
  fragColor = texture(uTexture, vUv, uBias) * vColor;
#else
  float d = texture(uTexture, vUv).r;
  float aa = max(fwidth(d) * 0.7, 0.002);
  float edge = vStyle.x, outlineWidth = vStyle.y;
  float fill = smoothstep(edge - aa, edge + aa, d);
  if (outlineWidth > 0.0) {
    float outer = smoothstep(edge - outlineWidth - aa, edge - outlineWidth + aa, d);
    vec4 c = mix(vOutline, vColor, fill);
    fragColor = vec4(c.rgb, c.a * outer);
  } else {
    fragColor = vec4(vColor.rgb, vColor.a * fill);
  }
#endif
}
)";

}  // namespace

UiRenderer::~UiRenderer() {
  // The render system must drop its pointer to this pass before the object dies.
  uninstall();
  // Without releaseGl the context may be gone already: its objects went with it.
  for (Program& p : programs_) (void)p.program.release();
}

void UiRenderer::install() {
  if (installed_) return;
  registerOverlayPass(this);
  installed_ = true;
}

void UiRenderer::uninstall() {
  if (!installed_) return;
  unregisterOverlayPass(this);
  installed_ = false;
}

// Returns whether drawing is possible, building programs, buffers and vertex array on first use.
// Testing programs_[0] is enough because the two programs exist together or not at all. failed_
// makes a failure final, so it is logged once and not on every frame.
bool UiRenderer::ensureProgram() {
  if (programs_[0].program) return true;
  if (failed_) return false;
  try {
    programs_[0].program = std::make_unique<ShaderProgram>("", kVertex, kFragment, "interface sprites");
    // Same sources as the sprite program; the define placed in front selects the other branch of
    // the fragment shader.
    programs_[1].program =
        std::make_unique<ShaderProgram>("#define DISTANCE_TEXT\n", kVertex, kFragment, "interface text");
  } catch (const Failure& f) {
    Log::error(f.what());
    // The second program may have failed after the first was stored. Dropping both keeps the check
    // at the top from taking half a pair for a finished one.
    for (Program& p : programs_) p.program.reset();
    failed_ = true;
    return false;
  }
  for (Program& p : programs_) {
    const GLuint program = p.program->id();
    p.uScreen = glGetUniformLocation(program, "uScreen");
    p.uTexture = glGetUniformLocation(program, "uTexture");
    // The text branch does not read uBias, so its location may be -1; GL silently ignores writes
    // to that location.
    p.uBias = glGetUniformLocation(program, "uBias");
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  // The buffer has to be bound before the attribute pointers below, since each pointer records the
  // array buffer bound at that moment. The index buffer binding is stored in the vertex array
  // itself.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  // Attribute numbers, component counts and member offsets must agree with the layout locations in
  // kVertex and with UiVertex; change them together.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, style)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, outline)));
  glBindVertexArray(0);
  return true;
}

// Leaves the texture bound and returns its GL name. A clean texture costs nothing, a dirty row
// range is patched in place, and anything else is sent whole.
unsigned UiRenderer::upload(UiTexture& t) {
  if (t.glName && !t.dirty) return t.glName;
  GLuint name = t.glName;
  // One channel means a distance field. It is stored as R8 and never mipmapped, whatever the
  // texture's flag says.
  const bool field = t.channels == 1;
  const GLenum format = field ? GL_RED : GL_RGBA;
  const bool mipmapped = !field && t.mipmapped;
  // Rows are tightly packed. With GL's default alignment of 4, a one-channel row 5 pixels wide
  // would be read as 8 bytes and the image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Patching needs existing storage of the same size. Mipmapped textures are excluded because
  // their smaller levels would go stale.
  if (name && !mipmapped && t.dirtyRowBegin < t.dirtyRowEnd) {
    // Only the rows that changed (new glyphs, new sprites in the atlas).
    glBindTexture(GL_TEXTURE_2D, name);
    const std::size_t rowBytes = static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.channels);
    // For a width of 256, 4 channels and dirty rows 10 to 14 (end excluded), a row is 1024 bytes,
    // so 4 rows are read from byte 10240.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, t.dirtyRowBegin, t.width, t.dirtyRowEnd - t.dirtyRowBegin, format,
                    GL_UNSIGNED_BYTE, &t.pixels[static_cast<std::size_t>(t.dirtyRowBegin) * rowBytes]);
    t.dirty = false;
    t.dirtyRowBegin = t.dirtyRowEnd = 0;
    return name;
  }
  if (!name) glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, field ? GL_R8 : GL_RGBA8, t.width, t.height, 0, format, GL_UNSIGNED_BYTE,
               t.pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmapped) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    // GL's default minifying filter expects mipmaps; without this the texture would be incomplete
    // and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  t.glName = name;
  t.dirty = false;
  t.dirtyRowBegin = t.dirtyRowEnd = 0;
  return name;
}

void UiRenderer::drawOverlay(int framebufferWidth, int framebufferHeight) {
  Ui::updateLayout(engine_);
  Ui::buildMesh(engine_, mesh_);
  draw(mesh_, Device::screenSize(), framebufferWidth, framebufferHeight);
}

void UiRenderer::draw(const UiMesh& widgets, Vec2 screen, int fbWidth, int fbHeight) {
  // ensureProgram comes last so that an empty interface creates no GL objects. The size checks
  // protect the divisions below.
  if (widgets.indices.empty() || screen.x <= 0 || screen.y <= 0 || !ensureProgram()) return;
  // Framebuffer pixels per screen pixel: a 1600 pixel wide framebuffer for an 800 pixel wide
  // screen gives 2.
  const float sx = static_cast<float>(fbWidth) / screen.x, sy = static_cast<float>(fbHeight) / screen.y;
  batcher_.build(widgets, {sx, sy}, atlas_, batched_);
  const UiMesh& mesh = batched_;
  if (mesh.indices.empty()) return;
  glViewport(0, 0, fbWidth, fbHeight);
  // Without depth testing, the order of the commands alone decides what lies on top.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha gets its own factors so that it adds up as coverage. Half-transparent over opaque gives
  // 0.5 + 0.5 * 1 = 1; with the colour factors it would be 0.25 + 0.5 = 0.75 and leave a hole in
  // the framebuffer's alpha.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (Program& p : programs_) {
    // Uniforms belong to the program in use, so each program has to be made current to receive its
    // own.
    p.program->use();
    glUniform2f(p.uScreen, screen.x, screen.y);
    glUniform1i(p.uTexture, 0);
    glUniform1f(p.uBias, 0.0f);
  }
  int current = 1;  // the text program is in use after the loop
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(UiVertex)), mesh.vertices.data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STREAM_DRAW);
  for (const UiDrawCommand& c : mesh.commands) {
    if (c.indexCount == 0 || !c.texture) continue;
    if (c.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // Clip rectangles are origin and size in screen pixels, while scissors count framebuffer
      // pixels. At scale 1.5, origin 3 and size 5 become floor(4.5) = 4 and ceil(7.5) = 8.
      glScissor(static_cast<GLint>(std::floor(c.clip[0] * sx)), static_cast<GLint>(std::floor(c.clip[1] * sy)),
                static_cast<GLsizei>(std::ceil(c.clip[2] * sx)), static_cast<GLsizei>(std::ceil(c.clip[3] * sy)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, upload(*c.texture));
    const int wanted = c.shade == UiShade::DistanceText ? 1 : 0;
    if (wanted != current) {
      programs_[wanted].program->use();
      current = wanted;
    }
    // The last argument is a byte offset into the bound index buffer: first index 6 starts at byte
    // 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.firstIndex) * sizeof(std::uint32_t)));
  }
  // A scissor left on would also limit later drawing and clears.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

// Zeroing the names makes a second call harmless, and with the programs gone the next draw builds
// everything again through ensureProgram.
void UiRenderer::releaseGl() {
  for (Program& p : programs_) p.program.reset();
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vao_ = vbo_ = ibo_ = 0;
}

}  // namespace roadvex::platform
