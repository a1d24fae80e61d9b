// The camera pass: meshes, skid marks, particles, 3D labels and lens flares.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraEffects.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarkStrip.h"
#include "engine/render/TextLabel3D.h"
#include "engine/render/gl/RendererImpl.h"
#include "engine/ui/RichText.h"

namespace tx::gl {

namespace {

// Tests the object's layer bit in the camera's mask: layer 5 with mask 0x20 gives 1, with mask
// 0x1F gives 0. A layer outside 0 to 31 has no bit and counts as visible, which also keeps the
// shift within the width of the type.
bool layerVisible(const Camera& cam, const SceneObject& obj) {
  int layer = obj.layer;
  if (layer < 0 || layer > 31) return true;
  return (static_cast<unsigned>(cam.cullingMask) >> layer) & 1u;
}

// One mesh to draw, with its sort keys; distance is squared. Skid marks fill in only the mesh and
// the lit flag, so the draw step must not touch renderer, which is null for them.
struct Draw {
  MeshRenderer* renderer = nullptr;
  GpuMesh* mesh = nullptr;
  Mat4 model;
  SurfaceState surface;
  float distance = 0;
  int queue = 2000;
};

Vec3 defaultLightDirection() { return Quat::euler(50, -30, 0) * Vec3::forward(); }

}  // namespace

// Draws one camera into its part of the window, either directly or through sceneTarget when it has
// effects ready. Cameras that clear only depth build on what earlier cameras left, so the order of
// calls matters.
void Renderer::Impl::drawCamera(Camera& cam, const SceneParts& parts) {
  Rect vp = cam.viewport;
  // Both edges are rounded, not the size, so neighbouring viewports meet exactly. In a window 1001
  // wide, halves end and begin at lround(500.5) = 501, giving widths of 501 and 500 with no gap or
  // overlap.
  int x0 = std::clamp(static_cast<int>(std::lround(vp.x * static_cast<float>(width))), 0, width);
  int y0 = std::clamp(static_cast<int>(std::lround(vp.y * static_cast<float>(height))), 0, height);
  int x1 = std::clamp(static_cast<int>(std::lround((vp.x + vp.width) * static_cast<float>(width))), 0, width);
  int y1 =
      std::clamp(static_cast<int>(std::lround((vp.y + vp.height) * static_cast<float>(height))), 0, height);
  int w = x1 - x0, h = y1 - y0;
  // Leaving here also keeps the aspect ratio below from dividing by zero.
  if (w <= 0 || h <= 0) return;
  CameraView view = CameraView::of(cam, static_cast<float>(w) / static_cast<float>(h));

  // Effects run in the order of the camera's components. Those disabled or not ready are left out,
  // so a camera with none left skips the offscreen pass.
  std::vector<Component*> effects;
  for (const auto& c : cam.object().components()) {
    if (!c->enabled()) continue;
    auto* rb = dynamic_cast<RadialBlurEffect*>(c.get());
    auto* fb = dynamic_cast<FocusBlurEffect*>(c.get());
    if ((rb && rb->ready()) || (fb && fb->ready())) effects.push_back(c.get());
  }
  bool offscreen = !effects.empty();
  if (offscreen) {
    sceneTarget.ensure(w, h, true);
    if (cam.clearDepthOnly) {
      // The camera draws over what the cameras before it left: start from that picture.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneTarget.fbo);
      // Source and destination have the same size, so nearest filtering copies pixel for pixel.
      // Only colour is copied, since depth is cleared below. A blit obeys the scissor test, which
      // this method turns off when it ends.
      glBlitFramebuffer(x0, y0, x1, y1, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget.fbo);
    glViewport(0, 0, w, h);
    // The target is exactly as large as the viewport, so the clear may cover all of it.
    glDisable(GL_SCISSOR_TEST);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(x0, y0, w, h);
    // glClear ignores the viewport but obeys the scissor. Without it this camera would wipe the
    // parts of the window that belong to others.
    glScissor(x0, y0, w, h);
    glEnable(GL_SCISSOR_TEST);
  }
  // With depth writes masked, glClear would leave the old depth in place.
  glDepthMask(GL_TRUE);
  if (cam.clearDepthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT);
  } else {
    glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  drawScene(view, cam, parts, w, h);
  glDisable(GL_SCISSOR_TEST);
  // The window offset is needed only now, because the last effect writes to the window.
  if (offscreen) applyEffects(effects, x0, y0, w, h);
}

// Opaque meshes go first and fill the depth buffer. Skid marks, see-through meshes, particles and
// labels then test against it without writing to it, and flares are added over everything with no
// depth test. The state is reset at the end for whatever draws next.
void Renderer::Impl::drawScene(const CameraView& view, const Camera& cam, const SceneParts& parts, int w,
                               int h) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  drawMeshes(view, cam, parts);
  drawParticles(view, cam, parts, h);
  drawLabels(view, cam, parts, w, h);
  drawFlares(view, cam, parts, w, h);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Culls and sorts the meshes, sets the values shared by the whole pass once, then draws opaque
// meshes, skid marks and see-through meshes in that order.
void Renderer::Impl::drawMeshes(const CameraView& view, const Camera& cam, const SceneParts& parts) {
  std::vector<Draw> opaque, transparent;
  for (MeshRenderer* mr : parts.meshes) {
    if (!layerVisible(cam, mr->object())) continue;
    GpuMesh* g = meshFor(mr->mesh);
    if (!g) continue;
    Draw d;
    d.renderer = mr;
    d.mesh = g;
    d.model = worldMatrix(mr->transform());
    // The bounding sphere is centred on the box and reaches its corners. The longest axis of the
    // model matrix scales it, so uneven scaling stays covered: a box from -1 to 1 has half
    // diagonal 1.73, and a scale of (1, 2, 1) makes the radius 3.46.
    Vec3 localCentre = (g->boundsMin + g->boundsMax) * 0.5f;
    Vec3 centre = d.model.transformPoint(localCentre);
    float sx = Vec3{d.model.at(0, 0), d.model.at(1, 0), d.model.at(2, 0)}.length();
    float sy = Vec3{d.model.at(0, 1), d.model.at(1, 1), d.model.at(2, 1)}.length();
    float sz = Vec3{d.model.at(0, 2), d.model.at(1, 2), d.model.at(2, 2)}.length();
    float radius = ((g->boundsMax - g->boundsMin) * 0.5f).length() * std::max({sx, sy, sz});
    if (!view.sphereVisible(centre, radius)) {
      ++stats->culled;
      continue;
    }
    MaterialRef mat = mr->sharedMaterial();
    // A renderer without a material passes null here and sorts at queue 2000.
    d.surface = surfaceOf(mat.get());
    d.queue = mat ? mat->renderQueue : 2000;
    // Squared distance orders the same way as distance and saves a square root.
    d.distance = (centre - view.position).sqrLength();
    (d.surface.transparent ? transparent : opaque).push_back(std::move(d));
  }
  // A stable sort keeps meshes of equal queue in the order they were gathered, so that order does
  // not change between frames by itself.
  std::stable_sort(opaque.begin(), opaque.end(),
                   [](const Draw& a, const Draw& b) { return a.queue < b.queue; });
  // The queue outranks distance: a near mesh in queue 3000 is drawn before a far one in 3001.
  // Within one queue the far mesh goes first, so nearer ones blend over it.
  std::stable_sort(transparent.begin(), transparent.end(), [](const Draw& a, const Draw& b) {
    return a.queue != b.queue ? a.queue < b.queue : a.distance > b.distance;
  });

  const Light* light = parts.light;
  Vec3 lightDir = light ? light->transform().forward() : defaultLightDirection();
  Color lightColor = light ? light->color * light->intensity : Color{1.0f, 0.96f, 0.88f, 1};
  Color ambient = light ? light->ambient : Color{0.45f, 0.47f, 0.52f, 1};
  // Fog settings live on the light, so without a light there is no fog, and the fog colour and
  // range are left unset below.
  bool fog = light && light->fog;

  mesh.use();
  mesh.setMat4("uViewProj", view.viewProjection.m.data());
  mesh.set("uCameraPos", view.position);
  mesh.set("uLightDir", lightDir.normalized());
  mesh.setRgb("uLightColor", lightColor);
  mesh.setRgb("uAmbient", ambient);
  mesh.set("uFog", fog ? 1 : 0);
  if (light) {
    mesh.setRgb("uFogColor", light->fogColor);
    mesh.set("uFogRange", Vec2{light->fogStart, light->fogEnd});
  }
  mesh.setRgb("uSkyColor", cam.clearColor);
  mesh.setRgb("uGroundColor", ambient * 0.45f);
  // Samplers take texture unit numbers; these match the units bound in the draw step.
  mesh.set("uTex", 0);
  mesh.set("uEnvTex", 1);

  // Draws one mesh and counts it. The mesh program must be in use with the shared values set, and
  // the caller chooses blending, depth writes and polygon offset.
  auto draw = [&](const Draw& d) {
    const SurfaceState& s = d.surface;
    mesh.setMat4("uModel", d.model.m.data());
    // Normals need their own matrix, since under uneven scaling the model matrix would tilt them
    // off the surface.
    auto nm = d.model.normalMatrix();
    mesh.setMat3("uNormalMat", nm.data());
    mesh.set("uColor", s.color);
    mesh.setRgb("uEmission", s.emission);
    mesh.set("uLit", s.lit ? 1 : 0);
    mesh.set("uSpecular", s.specular);
    mesh.set("uReflect", s.reflect);
    mesh.setRgb("uReflectTint", s.reflectTint);
    mesh.set("uHasEnv", s.envTexture ? 1 : 0);
    mesh.set("uUvOffset", s.uvOffset);
    // Unit 1 is bound first so that unit 0 is left active. The white texture fills an empty slot,
    // so no picture from the previous mesh stays bound.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.envTexture ? s.envTexture : whiteTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.texture ? s.texture : whiteTexture);
    mesh.set("uHasTex", s.texture ? 1 : 0);
    glBindVertexArray(d.mesh->vao);
    // The indices come from the element buffer held by the vertex array, so the null pointer means
    // offset zero.
    glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats->drawCalls;
    stats->triangles += d.mesh->indexCount / 3;
  };

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const Draw& d : opaque) draw(d);

  // Skid marks lie on the road: drawn just above it, see-through, unlit but fogged.
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque. Source alpha 0.5 over 1 gives
  // 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Depth writes stay off through the see-through meshes below as well, so one of them cannot hide
  // another drawn later. The depth test still hides them behind opaque meshes.
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Negative values pull the marks towards the viewer in depth, so they win against a road surface
  // in the same plane instead of flickering.
  glPolygonOffset(-1.0f, -2.0f);
  for (SkidMarkStrip* strip : parts.skids) {
    if (!layerVisible(cam, strip->object())) continue;
    const MeshRef& m = strip->mesh();
    GpuMesh* g = meshFor(m);
    if (!g) continue;
    // The strip gets the default model matrix and colour, and no frustum test is made for it.
    Draw d;
    d.mesh = g;
    d.surface.lit = false;
    draw(d);
  }
  // The offset is only for the marks; left on, it would shift the see-through meshes too.
  glDisable(GL_POLYGON_OFFSET_FILL);

  for (const Draw& d : transparent) {
    // The list mixes both kinds in distance order, so the blend function is set for each mesh.
    if (d.surface.additive)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draw(d);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Packs the particles of the visible systems into one buffer, uploads it once and makes one draw
// call per system, since blending can differ between them. Whole systems are sorted by the
// position of their transform; particles inside a system keep their own order.
void Renderer::Impl::drawParticles(const CameraView& view, const Camera& cam, const SceneParts& parts,
                                   int vpHeight) {
  struct Batch {
    const ParticleSystem* system;
    float distance;
  };
  std::vector<Batch> batches;
  for (ParticleSystem* ps : parts.particles)
    if (!ps->particles().empty() && layerVisible(cam, ps->object()))
      batches.push_back({ps, (ps->transform().position() - view.position).sqrLength()});
  if (batches.empty()) return;
  // Far to near so soft smoke over smoke blends right; additive ones do not mind.
  std::sort(batches.begin(), batches.end(),
            [](const Batch& a, const Batch& b) { return a.distance > b.distance; });
  // Eight floats per particle: position, colour with alpha, and size. pointVao must describe the
  // same layout.
  std::vector<float> data;
  std::vector<std::pair<bool, GLint>> runs;  // additive, vertex count per system
  for (const Batch& b : batches) {
    GLint n = 0;
    for (const auto& p : b.system->particles()) {
      Color c = b.system->colorAt(p);
      data.insert(data.end(),
                  {p.position.x, p.position.y, p.position.z, c.r, c.g, c.b, c.a, b.system->sizeAt(p)});
      ++n;
    }
    runs.push_back({b.system->additive, n});
  }
  point.use();
  point.setMat4("uViewProj", view.viewProjection.m.data());
  point.set("uPixelsPerUnit", view.pixelsPerUnitAtOne(static_cast<float>(vpHeight)));
  glBindVertexArray(pointVao);
  glBindBuffer(GL_ARRAY_BUFFER, pointVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  // Particles are hidden behind solid meshes but do not hide each other.
  glDepthMask(GL_FALSE);
  // Start of the current system in the shared buffer: systems of 10 and 4 particles draw from 0
  // and from 10.
  GLint first = 0;
  for (auto [additive, n] : runs) {
    if (additive)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_POINTS, first, n);
    ++stats->drawCalls;
    first += n;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

namespace {

// The size floor a label is drawn under: the nearest enabled LabelSizeFloor on it or above it.
LabelSizeFloor* sizeFloorOf(TextLabel3D& label) {
  // The search begins at the label's own object. A disabled floor is passed over, so one higher up
  // can still apply.
  for (Transform* t = &label.transform(); t; t = t->parent())
    if (auto* f = t->object().getComponent<LabelSizeFloor>(); f && f->isActiveAndEnabled()) return f;
  return nullptr;
}

}  // namespace

// First finds the growth factor of each size floor, then goes through the labels from far to near,
// laying out their text and turning glyphs into world-space quads. All quads share one buffer,
// which is drawn in runs of the same atlas page after the atlas has been synced.
void Renderer::Impl::drawLabels(const CameraView& view, const Camera& cam, const SceneParts& parts,
                                int vpWidth, int vpHeight) {
  if (parts.labels.empty()) return;
  std::vector<float> data;
  std::vector<std::pair<int, GLint>> runs;  // atlas page, vertex count
  float pixelsPerUnitAtOne = view.pixelsPerUnitAtOne(static_cast<float>(vpHeight));
  float shortSide = static_cast<float>(std::min(vpWidth, vpHeight));
  // Both passes below use this one filter, so a hidden label does not affect its group's factor
  // and each floor met in the second pass has an entry. Requiring a positive font size also keeps
  // a later division from hitting zero.
  auto drawn = [&](const TextLabel3D* label) {
    return !label->text.empty() && label->fontSize > 0 && layerVisible(cam, label->object());
  };
  // World height of one em: the length of the matrix's y column brings in the scale of the
  // parents.
  auto emOf = [](const TextLabel3D* label, const Mat4& model) {
    return label->emSize() * Vec3{model.at(0, 1), model.at(1, 1), model.at(2, 1)}.length();
  };
  // Labels under one size floor grow by one factor, set by the smallest of them.
  std::unordered_map<LabelSizeFloor*, float> smallestEm, floorScale;
  for (TextLabel3D* label : parts.labels) {
    if (!drawn(label)) continue;
    if (LabelSizeFloor* f = sizeFloorOf(*label)) {
      float em = emOf(label, worldMatrix(label->transform()));
      // emplace() leaves an existing entry alone and reports it as not fresh; the smaller em is
      // then kept.
      auto [it, fresh] = smallestEm.emplace(f, em);
      if (!fresh) it->second = std::min(it->second, em);
    }
  }
  for (auto [f, em] : smallestEm) {
    // Distance is measured to the floor's object, not to each label, so the group shares one
    // factor. The lower limit keeps it above zero.
    float d = std::max((f->transform().position() - view.position).length(), 0.01f);
    floorScale[f] = f->scaleAt(d, em, pixelsPerUnitAtOne, shortSide);
  }
  // Far to near, so a nearer label (a countdown digit, a close rival's name) is drawn over a farther one.
  std::vector<std::pair<float, TextLabel3D*>> order;
  order.reserve(parts.labels.size());
  for (TextLabel3D* label : parts.labels)
    if (drawn(label)) order.emplace_back((label->transform().position() - view.position).sqrLength(), label);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& entry : order) {
    TextLabel3D* label = entry.second;
    Mat4 model = worldMatrix(label->transform());
    if (LabelSizeFloor* f = sizeFloorOf(*label); f && floorScale[f] > 1.0f) {
      Vec3 p = f->transform().position();
      // Applied right to left: the floor's position moves to the origin, the scale is applied, and
      // it moves back. The group grows about that point and keeps its layout: with the floor at x
      // = 10 and a factor of 1.5, a label at 12 moves to 13.
      model = Mat4::translation(p) * Mat4::scale(Vec3::one() * floorScale[f]) * Mat4::translation(-p) * model;
    }
    Vec3 pos{model.at(0, 3), model.at(1, 3), model.at(2, 3)};
    float unit = label->characterSize * 0.1f;  // world units per layout unit
    float em = emOf(label, model);
    float distance = std::max((pos - view.position).length(), 0.01f);
    // A rough radius of one em per byte of text, available before the costly layout.
    if (!view.sphereVisible(pos, em * static_cast<float>(label->text.size()))) continue;
    // Glyph pictures at about the size the label has on screen, in steps so the atlas stays small.
    float emPixels = em * pixelsPerUnitAtOne / distance;
    // Text this small would be unreadable, so its layout and glyph pictures are saved.
    if (emPixels < 1.5f) continue;
    // Rounded up to a multiple of 4 and kept within 8 to 128. An em of 25 pixels gives ceil(6.25)
    // * 4 = 28, so a label moving slowly reuses the same pictures for a while.
    float px = std::clamp(std::ceil(emPixels / 4.0f) * 4.0f, 8.0f, 128.0f);
    float pixelsPerLayoutUnit = px / static_cast<float>(label->fontSize);

    std::vector<StyledText> runsIn;
    // Each span becomes its own run and falls back to the label's colour and size. A bold label
    // stays bold in all its spans, while italics come only from the markup.
    if (label->richText) {
      for (const RichSpan& s : parseRichText(label->text))
        runsIn.push_back({s.text, s.color.value_or(label->color),
                          static_cast<float>(s.size.value_or(label->fontSize)), label->bold || s.bold,
                          s.italic});
    } else {
      runsIn.push_back({label->text, label->color, static_cast<float>(label->fontSize), label->bold, false});
    }
    if (runsIn.empty()) continue;
    TextBox box;
    box.hAlign = static_cast<int>(label->alignment);
    box.lineSpacing = label->lineSpacing;
    box.font = label->font;
    const TextLayoutResult& lay = uiBuilder.layout(runsIn, box);
    if (lay.lines.empty()) continue;
    // Aligned lines can start at different places, so the extent runs from the leftmost start to
    // the rightmost end.
    float xMin = lay.lines[0].left, xMax = lay.lines[0].left + lay.lines[0].width;
    for (const LaidLine& l : lay.lines) {
      xMin = std::min(xMin, l.left);
      xMax = std::max(xMax, l.left + l.width);
    }
    // The anchor is read as a cell of a 3 by 3 grid: column a % 3, row a / 3. Value 5 is the right
    // column of the middle row, so text from 0 to 80 and 20 high shifts by -80 and -10.
    int a = static_cast<int>(label->anchor);
    float shiftX = a % 3 == 0 ? -xMin : (a % 3 == 1 ? -(xMin + xMax) * 0.5f : -xMax);
    float shiftY = a / 3 == 0 ? 0.0f : (a / 3 == 1 ? -lay.contentHeight * 0.5f : -lay.contentHeight);
    const float inv = 1.0f / GlyphAtlas::kPageSize;
    // Quads are collected before any vertex is written, because the shadow pass and the text pass
    // both go through them.
    struct Quad {
      float x0, y0, x1, y1;  // in the label's plane: left, bottom, right, top
      float u0, v0, u1, v1;
      Color color;
      int page;
    };
    std::vector<Quad> quads;
    for (const LaidGlyph& g : lay.glyphs) {
      int gpx = glyphPixelSize(g.size, pixelsPerLayoutUnit);
      if (gpx < 2 || !g.face) continue;
      const AtlasGlyph& ag = atlas.glyph(*g.face, g.glyph, gpx, g.emboldened, g.slanted);
      if (ag.empty) continue;
      // Turns picture pixels back into layout units. A size of 14 drawn from a 28 pixel picture
      // gives 0.5, so a glyph 20 pixels wide covers 10 units however finely it was rasterised.
      float k = g.size / static_cast<float>(gpx);
      Quad q;
      q.x0 = (g.x + static_cast<float>(ag.left) * k + shiftX) * unit;
      q.x1 = q.x0 + static_cast<float>(ag.width) * k * unit;
      // Layout y grows downwards and the label's plane upwards, hence the minus sign.
      q.y1 = -(g.y - static_cast<float>(ag.top) * k + shiftY) * unit;  // top
      q.y0 = q.y1 - static_cast<float>(ag.height) * k * unit;
      q.u0 = static_cast<float>(ag.x) * inv, q.u1 = static_cast<float>(ag.x + ag.width) * inv;
      q.v0 = static_cast<float>(ag.y) * inv, q.v1 = static_cast<float>(ag.y + ag.height) * inv;
      // The run index leads back to the span's colour; an index out of range falls back to the
      // glyph's own.
      q.color =
          static_cast<size_t>(g.run) < runsIn.size() ? runsIn[static_cast<size_t>(g.run)].color : g.color;
      q.page = ag.page;
      quads.push_back(q);
    }
    // Writes two triangles of nine floats per vertex. Points are already in world space, so labels
    // with different matrices can share a draw call. The bottom corners take v1 because atlas rows
    // run downwards.
    auto emit = [&](const Quad& q, float dx, float dy, const Color& c) {
      Vec3 p00 = model.transformPoint({q.x0 + dx, q.y0 + dy, 0}),
           p01 = model.transformPoint({q.x0 + dx, q.y1 + dy, 0});
      Vec3 p11 = model.transformPoint({q.x1 + dx, q.y1 + dy, 0}),
           p10 = model.transformPoint({q.x1 + dx, q.y0 + dy, 0});
      auto vert = [&](const Vec3& p, float u, float v) {
        data.insert(data.end(), {p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
      };
      vert(p00, q.u0, q.v1), vert(p01, q.u0, q.v0), vert(p11, q.u1, q.v0);
      vert(p00, q.u0, q.v1), vert(p11, q.u1, q.v0), vert(p10, q.u1, q.v1);
      // Only neighbours on the same page are joined: pages 0, 0, 1, 0 give runs of 12, 6 and 6
      // vertices. Grouping by page instead would lose the far to near order.
      if (!runs.empty() && runs.back().first == q.page)
        runs.back().second += 6;
      else
        runs.push_back({q.page, 6});
    };
    // The shadow of the whole text first, so no glyph's shadow falls on its neighbour.
    if (label->shadowColor.a > 0) {
      // The shadow moves right and down in the label's own plane, so it turns with the label. Its
      // alpha is multiplied by the glyph's, so both fade together: 0.5 and 0.5 give 0.25.
      float d = label->emSize() * TextLabel3D::kShadowOffset;
      for (const Quad& q : quads)
        emit(q, d, -d,
             {label->shadowColor.r, label->shadowColor.g, label->shadowColor.b,
              label->shadowColor.a * q.color.a});
    }
    for (const Quad& q : quads) emit(q, 0, 0, q.color);
  }
  if (data.empty()) return;
  // The loop above may have asked the atlas for new glyphs, so this has to come after it and
  // before the page textures are bound.
  syncAtlas();
  glyph3d.use();
  glyph3d.setMat4("uViewProj", view.viewProjection.m.data());
  glyph3d.set("uAtlas", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(glyphVao);
  glBindBuffer(GL_ARRAY_BUFFER, glyphVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The transparent corners of a glyph's quad would otherwise write depth and cut holes in text
  // drawn later.
  glDepthMask(GL_FALSE);
  GLint first = 0;
  for (auto [page, n] : runs) {
    if (page >= 0 && static_cast<size_t>(page) < atlasTextures.size()) {
      glBindTexture(GL_TEXTURE_2D, atlasTextures[static_cast<size_t>(page)]);
      glDrawArrays(GL_TRIANGLES, first, n);
      ++stats->drawCalls;
    }
    // Advances even when the page has no texture, or the runs after it would draw the wrong
    // vertices.
    first += n;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Aims each flare at 1 while the main camera has it in view and at 0 otherwise. The first camera
// tagged MainCamera decides, or else the first camera; with no camera the flares fade out.
// drawFlares() then uses the one result for every camera.
void Renderer::Impl::easeFlares(const SceneParts& parts) {
  if (parts.flares.empty()) return;
  Camera* main = nullptr;
  for (Camera* c : parts.cameras)
    if (c->object().compareTag("MainCamera")) {
      main = c;
      break;
    }
  if (!main && !parts.cameras.empty()) main = parts.cameras.front();
  CameraView view;
  if (main) view = CameraView::of(*main, static_cast<float>(width) / static_cast<float>(height));
  for (LensFlare* f : parts.flares) {
    float target = 0;
    Vec2 p;
    // With a viewport of 1 by 1 the position comes back as a fraction, so the edges are simply 0
    // and 1.
    if (main && view.worldToViewport(f->transform().position(), 1, 1, p) && p.x >= 0 && p.x <= 1 &&
        p.y >= 0 && p.y <= 1)
      target = 1;
    float step = std::max(f->fadeSpeed, 0.0f) * realDelta;
    // A fade speed of zero or less jumps straight to the target. Otherwise a speed of 3 with 0.1
    // elapsed allows a change of 0.3.
    f->visibility = f->fadeSpeed <= 0 ? target : moveTowards(clamp01(f->visibility), target, step);
  }
}

// Builds each flare and its ghosts as quads in viewport pixels and adds them to the picture in one
// draw call.
void Renderer::Impl::drawFlares(const CameraView& view, const Camera& cam, const SceneParts& parts, int w,
                                int h) {
  std::vector<UiVertex> quads;
  Vec2 centre{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
  // Appends two triangles around the centre. The -1 to 1 pair tells each pixel where it lies
  // within the quad, whatever its size.
  auto quad = [&](Vec2 c, float size, Color col) {
    float r = size * 0.5f;
    UiVertex v[6] = {{c.x - r, c.y - r, -1, -1, col.r, col.g, col.b, col.a},
                     {c.x - r, c.y + r, -1, 1, col.r, col.g, col.b, col.a},
                     {c.x + r, c.y + r, 1, 1, col.r, col.g, col.b, col.a},
                     {c.x - r, c.y - r, -1, -1, col.r, col.g, col.b, col.a},
                     {c.x + r, c.y + r, 1, 1, col.r, col.g, col.b, col.a},
                     {c.x + r, c.y - r, 1, -1, col.r, col.g, col.b, col.a}};
    quads.insert(quads.end(), v, v + 6);
  };
  for (LensFlare* f : parts.flares) {
    float b = clamp(f->brightness, 0.0f, 4.0f);
    float vis = clamp01(f->visibility);
    if (b <= 0 || vis <= 0 || !layerVisible(cam, f->object())) continue;
    Vec2 p;
    if (!view.worldToViewport(f->transform().position(), static_cast<float>(w), static_cast<float>(h), p))
      continue;
    // The square root makes the area, not the side, grow with brightness: 4 doubles the side.
    // Alpha stops rising at brightness 1, so beyond that only the size grows.
    float size = f->size * static_cast<float>(h) * std::sqrt(b);
    Color c = f->color;
    float alpha = vis * std::min(b, 1.0f);
    quad(p, size, {c.r, c.g, c.b, alpha});
    if (f->ghosts) {
      // Ghosts lie on the line from the flare through the centre of the view, where a factor of 1
      // is the centre itself. With the flare at x = 200 and the centre at 400, they land at 310,
      // 460 and 550.
      Vec2 axis = centre - p;
      const float at[3] = {0.55f, 1.3f, 1.75f}, scale[3] = {0.22f, 0.12f, 0.34f},
                  fade[3] = {0.3f, 0.22f, 0.14f};
      for (int i = 0; i < 3; ++i) {
        // The first ghost keeps the flare's colour; the next two move 40 and 80 percent towards a
        // version with its channels rotated.
        Color g = Color::lerp(c, {c.b, c.r, c.g, 1}, 0.4f * static_cast<float>(i));
        quad(p + axis * at[i], size * scale[i], {g.r, g.g, g.b, alpha * fade[i]});
      }
    }
  }
  if (quads.empty()) return;
  flare.use();
  flare.set("uScreen", Vec2{static_cast<float>(w), static_cast<float>(h)});
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // Purely additive, so a black pixel changes nothing and the order of the quads does not matter.
  glBlendFunc(GL_ONE, GL_ONE);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(UiVertex)), quads.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
  ++stats->drawCalls;
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

// Passes the picture in sceneTarget through the effects one after another, the last of them
// writing to the window. The list must not be empty, or the picture would never reach the window.
void Renderer::Impl::applyEffects(const std::vector<Component*>& effects, int vpX, int vpY, int w, int h) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  GLuint source = sceneTarget.color;
  int ping = 0;
  glActiveTexture(GL_TEXTURE0);
  for (size_t i = 0; i < effects.size(); ++i) {
    bool last = i + 1 == effects.size();
    // Binds where the current effect's final pass goes. An effect with a pass of its own calls it
    // after that pass, since the framebuffer and viewport change there.
    auto bindDestination = [&]() {
      if (last) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(vpX, vpY, w, h);
      } else {
        effectTargets[ping].ensure(w, h, false);
        glBindFramebuffer(GL_FRAMEBUFFER, effectTargets[ping].fbo);
        glViewport(0, 0, w, h);
      }
    };
    if (auto* rb = dynamic_cast<RadialBlurEffect*>(effects[i])) {
      int shift = std::clamp(rb->downSampleFactor, 0, 6);
      // Each step of the shift halves the blur picture: 1280 by 720 with a factor of 2 becomes 320
      // by 180. The lower limit of 1 keeps a tiny viewport from asking for an empty target.
      int bw = std::max(1, w >> shift), bh = std::max(1, h >> shift);
      blurTarget.ensure(bw, bh, false);
      glBindFramebuffer(GL_FRAMEBUFFER, blurTarget.fbo);
      glViewport(0, 0, bw, bh);
      radial.use();
      radial.set("uSource", 0);
      radial.set("uBlurFactor", rb->blurFactor);
      radial.set("uBlurCenter", rb->blurCenter);
      glBindTexture(GL_TEXTURE_2D, source);
      fullscreen();
      bindDestination();
      // The second pass reads the full-size source and the small blurred picture together.
      radialMix.use();
      radialMix.set("uSource", 0);
      radialMix.set("uBlurTex", 1);
      radialMix.set("uLerpFactor", rb->lerpFactor);
      radialMix.set("uBlurCenter", rb->blurCenter);
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, blurTarget.color);
      // Unit 0 must be active again, because the source bindings here and in the next effect go to
      // the active unit.
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, source);
      fullscreen();
    } else if (auto* fb = dynamic_cast<FocusBlurEffect*>(effects[i])) {
      bindDestination();
      focus.use();
      focus.set("uSource", 0);
      focus.set("uFocus", fb->Focus);
      focus.set("uStep", fb->Step);
      focus.set("uRadius", fb->Radius);
      focus.set("uNeighbourPixels", static_cast<float>(fb->NeighbourPixels));
      // Size of one full-resolution pixel in texture coordinates.
      focus.set("uTexel", Vec2{1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h)});
      focus.set("uAspect", static_cast<float>(w) / static_cast<float>(h));
      glBindTexture(GL_TEXTURE_2D, source);
      fullscreen();
    }
    if (!last) {
      // The next effect reads what was just written, and the index flips so it writes elsewhere.
      // Three effects go from the scene to target 0, to target 1, to the window.
      source = effectTargets[ping].color;
      ping = 1 - ping;
    }
  }
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDepthMask(GL_TRUE);
}

}  // namespace tx::gl
