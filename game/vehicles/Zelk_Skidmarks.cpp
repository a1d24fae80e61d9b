/*
 * Records tyre marks in a fixed-size ring and hands them on for drawing. AddSkidMark fills one
 * slot, joins it to the caller's previous section and queues its index; onLateFrame turns the
 * queued indices into strip sections and empties the queue. Callers pass the returned index back
 * to continue a strip, or -1 to begin a new one.
 */
#include "game/vehicles/Zelk_Skidmarks.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/SkidMarkStrip.h"

Zelk_Skidmarks* Zelk_Skidmarks::ForScene(tx::Scene& scene) {
  for (const auto& root : scene.roots())
    if (auto* s = root->getComponentInChildren<Zelk_Skidmarks>(true)) return s;
  tx::SceneObject* obj = scene.createObject("Zelk_Skidmarks");
  return obj->addComponent<Zelk_Skidmarks>();
}

// A change of maxMarks drops the marks and the queued indices together, because the indices refer
// to slots of the old ring.
void Zelk_Skidmarks::ensureRing() {
  if (maxMarks < 1) maxMarks = 1;
  if (static_cast<int>(skidmarks.size()) != maxMarks) {
    skidmarks.assign(static_cast<size_t>(maxMarks), markSection{});
    numMarks = 0;
    changed.clear();
    if (strip) strip->setCapacity(maxMarks);
  }
}

void Zelk_Skidmarks::onCreate() {
  strip = getComponent<tx::SkidMarkStrip>();
  if (!strip) strip = object().addComponent<tx::SkidMarkStrip>();
  strip->setCapacity(maxMarks);
  ensureRing();
}

int Zelk_Skidmarks::AddSkidMark(const tx::Vec3& pos, const tx::Vec3& normal, float intensity, int lastIndex) {
  if (intensity > 1.0f) intensity = 1.0f;
  if (intensity < 0.0f) return -1;
  ensureRing();
  const int index = numMarks % maxMarks;
  markSection& curr = skidmarks[static_cast<size_t>(index)];
  curr.pos = pos + normal * groundOffset;
  curr.normal = normal;
  curr.intensity = intensity;
  // The ring overwrites its oldest slot: with maxMarks 1024, the 1025th mark lands in slot 0
  // again. A lastIndex equal to that slot would join the section to itself, so it starts a new
  // strip.
  curr.lastIndex = lastIndex >= 0 && lastIndex < maxMarks && lastIndex != index ? lastIndex : -1;

  if (curr.lastIndex != -1) {
    markSection& last = skidmarks[static_cast<size_t>(curr.lastIndex)];
    tx::Vec3 dir = curr.pos - last.pos;
    tx::Vec3 across = dir.length() >= minDistance ? dir.cross(normal).normalized() : last.tangent;
    // A strip's first section has a zero tangent, so a second one closer than minDistance gets
    // here and takes its direction from the normal instead.
    if (across.sqrLength() < 1e-12f) across = normal.cross(tx::Vec3::forward()).normalized();
    curr.tangent = across;
    curr.posl = curr.pos + across * (markWidth * 0.5f);
    curr.posr = curr.pos - across * (markWidth * 0.5f);
    // The first section of a strip takes its width from the second.
    if (last.lastIndex == -1) {
      last.tangent = across;
      last.posl = last.pos + across * (markWidth * 0.5f);
      last.posr = last.pos - across * (markWidth * 0.5f);
    }
  } else {
    curr.tangent = {};
    curr.posl = curr.pos;
    curr.posr = curr.pos;
  }
  ++numMarks;
  changed.push_back(index);
  return index;
}

void Zelk_Skidmarks::onLateFrame() {
  if (changed.empty() || !strip) return;
  for (int index : changed) {
    const markSection& curr = skidmarks[static_cast<size_t>(index)];
    if (curr.lastIndex == -1) {
      strip->clearSection(index);  // a strip's first section has nothing to join to yet
      continue;
    }
    const markSection& last = skidmarks[static_cast<size_t>(curr.lastIndex)];
    strip->setSection(index, last.posl, last.posr, curr.posl, curr.posr, last.intensity, curr.intensity,
                      curr.normal);
  }
  changed.clear();
}
