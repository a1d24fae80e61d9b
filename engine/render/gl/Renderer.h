#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tx {
class Camera;
}

namespace tx::gl {

// Draws the live scenes with OpenGL 3.3 core: every enabled camera by depth (its meshes, skid
// marks, particles, 3D labels and lens flares, then its image effects), then the interface
// canvases and on-screen labels over the whole window. Needs a current GL context; everything it
// uploads (meshes, pictures, glyphs) is cached and dropped once the owner is gone.
class Renderer {
 public:
  struct Stats {
    int cameras = 0;
    int drawCalls = 0;
    int64_t triangles = 0;
    int culled = 0;
    int uiVertices = 0;
  };

  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Builds the programs and buffers; false with the reason (a missing GL 3.3 feature, a shader
  // the driver refuses).
  bool init(std::string& error);
  // One frame into the default framebuffer of `width` x `height` pixels. `realDelta` eases lens flares.
  void render(int width, int height, float realDelta);
  // The default framebuffer as RGBA rows, top row first.
  bool readPixels(int width, int height, std::vector<uint8_t>& rgba);

  const Stats& stats() const { return stats_; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  Stats stats_;
};

}  // namespace tx::gl
