/*
 * Keeps the renderer's GPU state and declares the steps that use it: shader programs, shared
 * vertex buffers, mesh and texture caches, and offscreen targets. The drawable components of a
 * frame travel as one SceneParts into drawCamera(), which picks a target, calls drawScene() and
 * hands the picture to applyEffects() when the camera has effects ready. The draw steps share the
 * buffers and the GL state, so each sets what it needs and puts back what the next one relies on.
 */
#pragma once
// The renderer's private parts, shared by its source files (frame and caches, scene pass, effects).
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlyphAtlas.h"
#include "engine/render/gl/Matrix.h"
#include "engine/render/gl/Renderer.h"
#include "engine/render/gl/UiGeometry.h"

namespace tx {
class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class TextLabel3D;
class LensFlare;
class SkidMarkStrip;
class Sprite;
class Component;
}  // namespace tx

namespace tx::gl {

// The cache keys meshes by raw pointer. The weak owner does not keep the mesh alive but can tell
// when it has gone.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  uint64_t version = ~0ull;
  std::weak_ptr<const Mesh> owner;
  Vec3 boundsMin, boundsMax;
  bool drawable = false;
  uint64_t lastUse = 0;
};

struct GpuTexture {
  GLuint id = 0;
  std::weak_ptr<const Sprite> owner;
  uint64_t lastUse = 0;
};

// An offscreen picture a camera draws into when it has image effects.
struct RenderTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  bool withDepth = false;
  void ensure(int w, int h, bool depthBuffer);
  void release();
};

// How a material is drawn, read from its properties once per draw.
struct SurfaceState {
  Color color = Color::white();
  // Zero means no picture: drawMeshes() then binds whiteTexture and sets uHasTex to 0.
  GLuint texture = 0;
  Vec2 uvOffset;
  bool lit = true;
  bool transparent = false;
  bool additive = false;
  float specular = 0.25f;
  float reflect = 0.0f;
  Color reflectTint = Color::white();
  GLuint envTexture = 0;
  Color emission = Color::black();
};

// The scene's drawable components of this frame.
struct SceneParts {
  std::vector<Camera*> cameras;
  // May be null; drawMeshes() then uses a fixed direction and colours, and no fog.
  Light* light = nullptr;
  std::vector<MeshRenderer*> meshes;
  std::vector<SkidMarkStrip*> skids;
  std::vector<ParticleSystem*> particles;
  std::vector<TextLabel3D*> labels;
  std::vector<LensFlare*> flares;
};

struct Renderer::Impl {
  GlProgram mesh, point, glyph3d, ui, flare, copy, radial, radialMix, focus;
  // drawFlares() also fills this buffer, so its contents do not last from one user to the next.
  GLuint uiVao = 0, uiVbo = 0;
  GLuint pointVao = 0, pointVbo = 0;
  GLuint glyphVao = 0, glyphVbo = 0;
  GLuint emptyVao = 0;
  GLuint whiteTexture = 0;
  std::vector<GLuint> atlasTextures;
  uint64_t atlasGeneration = ~0ull;

  GlyphAtlas atlas;
  UiBuilder uiBuilder{atlas};
  UiDrawList uiList;

  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Sprite*, GpuTexture> textures;
  std::unordered_map<std::string, std::shared_ptr<Sprite>> namedTextures;  // null: not found
  // Two effect targets let one effect read the picture of the one before while writing the other.
  RenderTarget sceneTarget, effectTargets[2], blurTarget;

  uint64_t frame = 0;
  int width = 0, height = 0;
  float realDelta = 0;
  // The draw steps count through this pointer without a null check, so it must be set before a
  // camera is drawn.
  Stats* stats = nullptr;

  ~Impl();
  bool init(std::string& error);

  // Caches.
  GpuMesh* meshFor(const std::shared_ptr<Mesh>& mesh);
  GLuint textureFor(const std::shared_ptr<const Sprite>& sprite);
  GLuint namedTexture(const std::string& name);
  void syncAtlas();
  void collectGarbage();
  SurfaceState surfaceOf(const Material* material);

  // Frame.
  SceneParts gather();
  void drawCamera(Camera& camera, const SceneParts& parts);
  void drawScene(const CameraView& view, const Camera& camera, const SceneParts& parts, int vpWidth,
                 int vpHeight);
  void drawMeshes(const CameraView& view, const Camera& camera, const SceneParts& parts);
  void drawParticles(const CameraView& view, const Camera& camera, const SceneParts& parts, int vpHeight);
  void drawLabels(const CameraView& view, const Camera& camera, const SceneParts& parts, int vpWidth,
                  int vpHeight);
  void drawFlares(const CameraView& view, const Camera& camera, const SceneParts& parts, int vpWidth,
                  int vpHeight);
  // Moves each flare's visibility on by realDelta per call, so calling it once per camera would
  // make the fade run too fast.
  void easeFlares(const SceneParts& parts);
  void applyEffects(const std::vector<Component*>& effects, int vpX, int vpY, int vpWidth, int vpHeight);
  void drawInterface(bool sceneDrawn);
  void fullscreen();
};

}  // namespace tx::gl
