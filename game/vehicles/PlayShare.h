#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

// At the root of every car model template: the car's shared materials, for paint and reflections.
class PlayShare : public tx::Component {
  TX_COMPONENT(PlayShare)
 public:
  tx::MaterialRef bodyMaterial;
  tx::MaterialRef spoilerMaterial;
  tx::MaterialRef chechuangMaterial;  // windows
  float f = 0.0f;                      // seconds since start

  // Sets "_ReflectionMap" of the window material when there is one.
  void SetCubeMap(const std::string& cubeMap);
};
