#include "engine/render/TextLabel3D.h"

#include <nlohmann/json.hpp>

namespace tx {

void TextLabel3D::describe(nlohmann::json& out) const {
  Component::describe(out);
  out["text"] = text;
  out["fontSize"] = fontSize;
  out["color"] = {color.r, color.g, color.b, color.a};
}

}  // namespace tx
