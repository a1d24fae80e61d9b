/*
 * Runs a frame from the live components to the default framebuffer and owns the GPU copies it
 * needs. init must succeed first, with a GL context current; render then gathers the enabled
 * components, draws the cameras in depth order and lays the interface on top. Meshes, sprites and
 * glyph pages are uploaded on first use and found again through caches stamped with the frame
 * number, which a periodic sweep uses to free idle copies. Finished frames can be read back as
 * pixels.
 */
#include "engine/render/gl/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ImmediateGui.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarkStrip.h"
#include "engine/render/TextLabel3D.h"
#include "engine/render/gl/RendererImpl.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Sprite.h"

namespace tx::gl {

namespace {

constexpr uint64_t kKeepUnusedFrames = 300;  // GPU copies unused this long are freed

// The offset is counted in floats, not bytes. The call records the buffer now bound to
// GL_ARRAY_BUFFER in the bound vertex array, so both must be bound beforehand.
void vertexAttrib(GLuint index, GLint size, GLsizei stride, size_t offsetFloats) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetFloats * sizeof(float)));
}

std::string lower(std::string s) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which plain
  // char can hold for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// --- targets ---------------------------------------------------------------------------------

void RenderTarget::ensure(int w, int h, bool depthBuffer) {
  // Cheap to call every frame: only a change of size or depth buffer rebuilds the target, and that
  // discards its old picture.
  if (fbo && w == width && h == height && depthBuffer == withDepth) return;
  release();
  width = w;
  height = h;
  withDepth = depthBuffer;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps, which this texture lacks; without a plain filter
  // it would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  if (depthBuffer) {
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  // The names and size are kept even on failure, so a repeated call with the same arguments
  // returns early and does not log again.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::error("render: an offscreen picture of " + std::to_string(w) + " x " + std::to_string(h) +
               " could not be made; image effects are skipped");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::release() {
  if (depth) glDeleteRenderbuffers(1, &depth);
  if (color) glDeleteTextures(1, &color);
  if (fbo) glDeleteFramebuffers(1, &fbo);
  // Zeroed names make a second release harmless and force the next ensure to build everything
  // anew.
  fbo = color = depth = 0;
  width = height = 0;
}

// --- set-up ----------------------------------------------------------------------------------

Renderer::Renderer() : impl_(std::make_unique<Impl>()) { impl_->stats = &stats_; }
// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type. The GL context must still be current.
Renderer::~Renderer() = default;

bool Renderer::init(std::string& error) { return impl_->init(error); }

Renderer::Impl::~Impl() {
  if (!uiVao) return;  // never initialised: no context to free anything in
  // Entries that were never uploaded hold the name 0, which the glDelete calls ignore.
  for (auto& [k, m] : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
  if (!atlasTextures.empty())
    glDeleteTextures(static_cast<GLsizei>(atlasTextures.size()), atlasTextures.data());
  GLuint vaos[] = {uiVao, pointVao, glyphVao, emptyVao};
  glDeleteVertexArrays(4, vaos);
  GLuint bufs[] = {uiVbo, pointVbo, glyphVbo};
  glDeleteBuffers(3, bufs);
  glDeleteTextures(1, &whiteTexture);
  sceneTarget.release();
  effectTargets[0].release();
  effectTargets[1].release();
  blurTarget.release();
}

bool Renderer::Impl::init(std::string& error) {
  // epoxy reports the version as major * 10 + minor, so 33 stands for 3.3 and the message splits
  // it again with / and %.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed; the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  using S = ShaderSources;
  // The chain stops at the first program that fails to build, before any vertex array exists.
  // uiVao is then still 0, which is what the destructor checks.
  if (!mesh.build("mesh", S::meshVertex(), S::meshFragment(), error) ||
      !point.build("particles", S::pointVertex(), S::pointFragment(), error) ||
      !glyph3d.build("labels", S::glyph3dVertex(), S::glyph3dFragment(), error) ||
      !ui.build("interface", S::uiVertex(), S::uiFragment(), error) ||
      !flare.build("flares", S::flareVertex(), S::flareFragment(), error) ||
      !copy.build("copy", S::fullscreenVertex(), S::copyFragment(), error) ||
      !radial.build("radial blur", S::fullscreenVertex(), S::radialBlurFragment(), error) ||
      !radialMix.build("radial mix", S::fullscreenVertex(), S::radialMixFragment(), error) ||
      !focus.build("focus blur", S::fullscreenVertex(), S::focusBlurFragment(), error))
    return false;

  // Interface and screen sprites: x, y, u, v, r, g, b, a.
  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVbo);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  // The offsets 0, 2 and 4 rely on UiVertex being tightly packed floats in the order given above.
  vertexAttrib(0, 2, sizeof(UiVertex), 0);
  vertexAttrib(1, 2, sizeof(UiVertex), 2);
  vertexAttrib(2, 4, sizeof(UiVertex), 4);
  // Particles: x, y, z, r, g, b, a, size.
  glGenVertexArrays(1, &pointVao);
  glGenBuffers(1, &pointVbo);
  glBindVertexArray(pointVao);
  glBindBuffer(GL_ARRAY_BUFFER, pointVbo);
  vertexAttrib(0, 3, 8 * sizeof(float), 0);
  vertexAttrib(1, 4, 8 * sizeof(float), 3);
  // The size is the eighth float, at byte 28 of a 32-byte vertex.
  vertexAttrib(2, 1, 8 * sizeof(float), 7);
  // World glyphs: x, y, z, u, v, r, g, b, a.
  glGenVertexArrays(1, &glyphVao);
  glGenBuffers(1, &glyphVbo);
  glBindVertexArray(glyphVao);
  glBindBuffer(GL_ARRAY_BUFFER, glyphVbo);
  vertexAttrib(0, 3, 9 * sizeof(float), 0);
  vertexAttrib(1, 2, 9 * sizeof(float), 3);
  vertexAttrib(2, 4, 9 * sizeof(float), 5);
  // The core profile refuses to draw without a bound vertex array, even when no attribute is read;
  // fullscreen uses this one.
  glGenVertexArrays(1, &emptyVao);
  glBindVertexArray(0);

  // Stands in wherever an interface batch has no usable picture, so the texture unit does not keep
  // the one from the batch before.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture);
  glBindTexture(GL_TEXTURE_2D, whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // GL errors stay pending until asked for, so one check here covers the calls above.
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    error = "OpenGL set-up failed (error " + std::to_string(err) + ")";
    return false;
  }
  return true;
}

// --- caches ----------------------------------------------------------------------------------

GpuMesh* Renderer::Impl::meshFor(const std::shared_ptr<Mesh>& m) {
  // Returns the up-to-date GPU copy, or null when the mesh cannot be drawn. The pointer refers to
  // a cache entry, so it must not be kept past collectGarbage.
  if (!m) return nullptr;
  GpuMesh& g = meshes[m.get()];
  g.lastUse = frame;
  // The key is a bare address, which a new mesh may reuse after an old one dies; the weak owner
  // tells them apart. A version change triggers a new upload. Unusable meshes are remembered too,
  // so their error is logged once per version.
  if (g.owner.lock() == m && g.version == m->version) return g.drawable ? &g : nullptr;
  g.owner = m;
  g.version = m->version;
  // Cleared before the checks and set again only at the end, so each early return leaves the entry
  // marked as not drawable.
  g.drawable = false;
  g.indexCount = 0;
  const size_t n = m->vertices.size();
  if (n == 0 || m->indices.size() < 3) return nullptr;
  // An index past the end would make the GPU read outside the vertex buffer, so one bad index
  // rejects the whole mesh.
  for (uint32_t i : m->indices)
    if (i >= n) {
      Log::error("render: mesh '" + m->name + "' has index " + std::to_string(i) + " past its " +
                 std::to_string(n) + " vertices; it is not drawn");
      return nullptr;
    }
  std::vector<Vec3> normals = m->normals;
  // Without one normal per vertex, smooth ones are computed. The cross product's length is twice
  // the triangle's area, so summing before normalising lets larger faces weigh more.
  if (normals.size() != n) {
    normals.assign(n, Vec3{});
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
      uint32_t a = m->indices[i], b = m->indices[i + 1], c = m->indices[i + 2];
      Vec3 nn = (m->vertices[b] - m->vertices[a]).cross(m->vertices[c] - m->vertices[a]);
      normals[a] += nn, normals[b] += nn, normals[c] += nn;
    }
    for (auto& v : normals) v = v.normalized();
  }
  std::vector<float> data;
  data.reserve(n * 12);
  for (size_t i = 0; i < n; ++i) {
    const Vec3& p = m->vertices[i];
    // Short or missing arrays are filled in: texture coordinates with zero and colours with white.
    Vec2 uv = i < m->uvs.size() ? m->uvs[i] : Vec2{};
    Color c = i < m->colors.size() ? m->colors[i] : Color::white();
    data.insert(data.end(),
                {p.x, p.y, p.z, normals[i].x, normals[i].y, normals[i].z, uv.x, uv.y, c.r, c.g, c.b, c.a});
  }
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    vertexAttrib(0, 3, 12 * sizeof(float), 0);
    vertexAttrib(1, 3, 12 * sizeof(float), 3);
    vertexAttrib(2, 2, 12 * sizeof(float), 6);
    vertexAttrib(3, 4, 12 * sizeof(float), 8);
    // The element buffer binding is stored in the vertex array, unlike the GL_ARRAY_BUFFER one.
    // That is why the branch below rebinds only the vertex buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  } else {
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STATIC_DRAW);
  // Drops an incomplete last triangle: 7 indices give 7 - 1 = 6.
  size_t count = m->indices.size() - m->indices.size() % 3;
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(uint32_t)), m->indices.data(),
               GL_STATIC_DRAW);
  // Unbound so that a later element buffer binding cannot change this mesh's vertex array.
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(count);
  m->bounds(g.boundsMin, g.boundsMax);
  g.drawable = true;
  return &g;
}

// Returns the sprite's texture name, or 0 when there is nothing valid to upload. No version is
// compared, so pixels changed after the upload are not sent again while the copy lives.
GLuint Renderer::Impl::textureFor(const std::shared_ptr<const Sprite>& s) {
  if (!s) return 0;
  GpuTexture& t = textures[s.get()];
  t.lastUse = frame;
  if (t.id && t.owner.lock() == s) return t.id;
  // The pixel array must match the stated size exactly, or glTexImage2D would read past its end. A
  // new entry rejected here has no owner, so the next sweep removes it.
  if (s->textureWidth <= 0 || s->textureHeight <= 0 ||
      s->pixels.size() != static_cast<size_t>(s->textureWidth) * static_cast<size_t>(s->textureHeight) * 4)
    return 0;
  t.owner = s;
  if (!t.id) glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->textureWidth, s->textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               s->pixels.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Repeating lets coordinates outside 0..1 tile the picture, which also suits scrolled offsets.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return t.id;
}

// Failed lookups are stored as null as well, so a sprite that becomes available later under that
// name is not noticed. Found sprites stay held here; an idle texture may be freed and is uploaded
// again on demand.
GLuint Renderer::Impl::namedTexture(const std::string& name) {
  if (name.empty()) return 0;
  auto it = namedTextures.find(name);
  if (it == namedTextures.end()) {
    // The store logs a name it cannot find; once is enough.
    it = namedTextures.emplace(name, ResourceStore::get().load<Sprite>(name)).first;
  }
  return it->second ? textureFor(it->second) : 0;
}

void Renderer::Impl::syncAtlas() {
  auto& pages = atlas.pages();
  // A new generation means the atlas began again, so what the textures hold no longer counts and
  // each page is sent, dirty or not.
  bool restarted = atlas.generation() != atlasGeneration;
  atlasGeneration = atlas.generation();
  // Textures are only added, one per page and at the same index, because batches refer to a page
  // by number. The storage starts without pixels; the loop below fills it.
  while (atlasTextures.size() < pages.size()) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlasTextures.push_back(id);
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    if (!pages[i].dirty && !restarted) continue;
    glBindTexture(GL_TEXTURE_2D, atlasTextures[i]);
    // Pages hold one byte per pixel, so rows need not be multiples of four bytes as GL's default
    // alignment assumes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, GL_RED,
                    GL_UNSIGNED_BYTE, pages[i].pixels.data());
    pages[i].dirty = false;
  }
}

void Renderer::Impl::collectGarbage() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    // Goes when the owner is dead or the copy has sat idle. As render calls this every 120 frames,
    // a copy last used in frame 60 survives the sweep at 360 (60 + 300 is not below 360) and is
    // freed at 480.
    if (it->second.owner.expired() || it->second.lastUse + kKeepUnusedFrames < frame) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ebo);
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures.begin(); it != textures.end();) {
    if (it->second.owner.expired() || it->second.lastUse + kKeepUnusedFrames < frame) {
      glDeleteTextures(1, &it->second.id);
      it = textures.erase(it);
    } else {
      ++it;
    }
  }
}

// Derives drawing settings from a material's shader name and properties. Without a material the
// defaults of SurfaceState apply.
SurfaceState Renderer::Impl::surfaceOf(const Material* m) {
  SurfaceState s;
  if (!m) return s;
  s.color = m->color();
  std::string shader = lower(m->shader);
  // Matching is by lower-case fragments, and several can apply: "Particles/Additive" comes out
  // unlit, additive and transparent.
  if (shader.find("unlit") != std::string::npos || shader.find("particle") != std::string::npos)
    s.lit = false;
  s.additive = shader.find("additive") != std::string::npos;
  // A high render queue is enough to count as transparent, even if the shader's name gives no
  // hint.
  s.transparent = m->renderQueue >= 2500 || s.additive || shader.find("transparent") != std::string::npos ||
                  shader.find("fade") != std::string::npos || shader.find("particle") != std::string::npos;
  std::string main = m->getTexture("_MainTex");
  std::string prop = "_MainTex";
  // With no main picture, the first other non-empty one serves, except reflection and normal maps,
  // whose pixels are not surface colours. prop follows along so that the offset comes from the
  // same slot.
  if (main.empty())
    for (const auto& [k, v] : m->textures())
      if (k != "_ReflectionMap" && k != "_BumpMap" && k != "_NormalMap" && !v.empty()) {
        main = v;
        prop = k;
        break;
      }
  s.texture = namedTexture(main);
  s.uvOffset = m->getTextureOffset(prop);
  // The first name present wins, even if its value is 0; the later ones are not consulted.
  for (const char* k : {"_Glossiness", "_Shininess", "_Specular"})
    if (m->floats().count(k)) {
      s.specular = m->getFloat(k);
      break;
    }
  if (m->hasProperty("_ReflectionMap")) {
    // Applies when a reflection property exists but none of the strength values below is set.
    s.reflect = 0.3f;
    for (const char* k : {"_Reflectivity", "_ReflectionStrength", "_ReflectAmount", "_Reflection"})
      if (m->floats().count(k)) {
        s.reflect = m->getFloat(k);
        break;
      }
    if (m->colors().count("_ReflectColor")) s.reflectTint = m->getColor("_ReflectColor");
    s.envTexture = namedTexture(m->getTexture("_ReflectionMap"));
  }
  if (m->colors().count("_EmissionColor")) s.emission = m->getColor("_EmissionColor");
  return s;
}

// --- frame -----------------------------------------------------------------------------------

SceneParts Renderer::Impl::gather() {
  // Holds raw pointers into the live scene, so the result is meant for the current frame only. A
  // component lands in the first list whose type matches.
  SceneParts p;
  engine().forEachLiveComponent([&](Component& c) {
    if (!c.isActiveAndEnabled()) return;
    if (auto* mr = dynamic_cast<MeshRenderer*>(&c)) {
      p.meshes.push_back(mr);
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(&c)) {
      p.particles.push_back(ps);
    } else if (auto* cam = dynamic_cast<Camera*>(&c)) {
      p.cameras.push_back(cam);
    } else if (auto* l = dynamic_cast<TextLabel3D*>(&c)) {
      p.labels.push_back(l);
    } else if (auto* f = dynamic_cast<LensFlare*>(&c)) {
      p.flares.push_back(f);
    } else if (auto* sk = dynamic_cast<SkidMarkStrip*>(&c)) {
      p.skids.push_back(sk);
    } else if (auto* light = dynamic_cast<Light*>(&c)) {
      // The scene is lit by one light: the first enabled one met.
      if (!p.light) p.light = light;
    }
  });
  // Lower depth draws first, so higher cameras paint over it. The stable sort keeps the order
  // found for ties, which stops equal cameras from swapping places between frames.
  std::stable_sort(p.cameras.begin(), p.cameras.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return p;
}

void Renderer::render(int width, int height, float realDelta) {
  Impl& d = *impl_;
  // Reset before any drawing, since the counters are added to through the pointer handed to Impl.
  stats_ = {};
  ++d.frame;
  // A minimised window can report a size of 0; at least one pixel keeps later divisions by the
  // height valid.
  d.width = std::max(width, 1);
  d.height = std::max(height, 1);
  // NaN, infinite and negative times become 0, so a bad clock reading cannot upset the flare
  // easing.
  d.realDelta = std::isfinite(realDelta) && realDelta > 0 ? realDelta : 0.0f;

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, d.width, d.height);
  // glClear obeys both the scissor box and the depth mask, so these must be reset before it or
  // parts of the last frame would remain.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  // Lets the vertex shader choose each point's size; otherwise GL would use one fixed size for
  // all.
  glEnable(GL_PROGRAM_POINT_SIZE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  SceneParts parts = d.gather();
  // Done once per frame, outside the camera loop, so that several cameras do not advance the
  // easing several times.
  d.easeFlares(parts);
  for (Camera* cam : parts.cameras) d.drawCamera(*cam, parts);
  stats_.cameras = static_cast<int>(parts.cameras.size());
  d.drawInterface(!parts.cameras.empty());

  if (d.frame % 120 == 0) d.collectGarbage();
  // Static, so only the first such error in the whole process is logged, not one per frame.
  static bool reported = false;
  if (GLenum err = glGetError(); err != GL_NO_ERROR && !reported) {
    reported = true;
    Log::warning("render: OpenGL reported error " + std::to_string(err) + " during a frame");
  }
}

void Renderer::Impl::drawInterface(bool sceneDrawn) {
  uiBuilder.build(uiList, {static_cast<float>(width), static_cast<float>(height)});
  if (!sceneDrawn && uiList.vertices.empty()) {
    // Nothing at all would be on screen: say why instead of showing a black window.
    GuiLabel note{{0, static_cast<float>(height) * 0.5f - 12, static_cast<float>(width), 24},
                  "No camera renders this scene",
                  16,
                  {0.6f, 0.6f, 0.6f, 1}};
    // The text is laid out once just to learn its width, then centred: 200 wide in an 800 pixel
    // window starts at (800 - 200) / 2 = 300.
    float w = 0;
    const auto& lay = uiBuilder.layout({{note.text, note.color, 16, false, false}}, TextBox{});
    w = lay.contentWidth;
    note.rect.x = (static_cast<float>(width) - w) * 0.5f;
    uiBuilder.addLabel(note, static_cast<float>(height), uiList);
  }
  stats->uiVertices = static_cast<int>(uiList.vertices.size());
  if (uiList.vertices.empty()) return;
  // Comes after the list is complete, so glyphs added to the atlas while building it reach the GPU
  // before a batch samples them.
  syncAtlas();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up properly: 0.5 over an opaque 1 gives 0.5 +
  // 0.5 * 1 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  ui.use();
  ui.set("uScreen", Vec2{static_cast<float>(width), static_cast<float>(height)});
  ui.set("uTex", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  // All batches share one upload and each draws its own range of it. With no depth test, their
  // order in the list decides what lies on top.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiList.vertices.size() * sizeof(UiVertex)),
               uiList.vertices.data(), GL_STREAM_DRAW);
  for (const UiBatch& b : uiList.batches) {
    int mode = 0;
    if (b.kind == UiTexture::Sprite) {
      GLuint t = textureFor(b.sprite);
      // A sprite without a usable texture falls back to mode 0 with the white texture, so its
      // shape is still drawn.
      mode = t ? 1 : 0;
      glBindTexture(GL_TEXTURE_2D, t ? t : whiteTexture);
    } else if (b.kind == UiTexture::Glyphs) {
      // Skips a batch whose glyph page has no texture, rather than index past the list.
      if (b.page < 0 || static_cast<size_t>(b.page) >= atlasTextures.size()) continue;
      mode = 2;
      glBindTexture(GL_TEXTURE_2D, atlasTextures[static_cast<size_t>(b.page)]);
    } else {
      glBindTexture(GL_TEXTURE_2D, whiteTexture);
    }
    ui.set("uMode", mode);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++stats->drawCalls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// Draws three vertices with no buffers behind them. The caller must already have bound the
// program, textures and target framebuffer.
void Renderer::Impl::fullscreen() {
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats->drawCalls;
}

// Must run before the buffers are swapped, as the back buffer's content is undefined afterwards.
// rgba is changed only on success.
bool Renderer::readPixels(int width, int height, std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glFinish();
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR) return false;
  rgba.resize(raw.size());
  size_t row = static_cast<size_t>(width) * 4;
  // GL returns the bottom row first, so rows are copied in reverse: with height 3, output row 0
  // comes from raw row 2.
  for (int y = 0; y < height; ++y)
    std::copy_n(&raw[static_cast<size_t>(height - 1 - y) * row], row, &rgba[static_cast<size_t>(y) * row]);
  // Blending may leave any alpha in the framebuffer; forcing 255 keeps a saved picture opaque.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace tx::gl
