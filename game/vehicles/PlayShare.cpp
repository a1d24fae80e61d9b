#include "game/vehicles/PlayShare.h"

void PlayShare::SetCubeMap(const std::string& cubeMap) {
  if (chechuangMaterial) chechuangMaterial->setTexture("_ReflectionMap", cubeMap);
}
