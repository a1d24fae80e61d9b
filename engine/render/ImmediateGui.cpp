/*
 * Collects labels in one process-wide list: label() appends, labels() exposes it by reference, and
 * clear() empties it, without any locking.
 */
#include "engine/render/ImmediateGui.h"

namespace tx {
namespace {
std::vector<GuiLabel>& queue() {
  static std::vector<GuiLabel> q;
  return q;
}
}  // namespace

void ImmediateGui::label(const Rect& rect, std::string text, int fontSize, Color color) {
  queue().push_back({rect, std::move(text), fontSize, color});
}
const std::vector<GuiLabel>& ImmediateGui::labels() { return queue(); }
void ImmediateGui::clear() { queue().clear(); }

}  // namespace tx
