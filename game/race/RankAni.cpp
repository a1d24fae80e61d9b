/*
 * Plays a short curve-driven pop-up: ShowAni restarts it, and onFrame poses it from the elapsed
 * share of aniTime and hides it once that time has passed.
 */
#include "game/race/RankAni.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

void RankAni::ShowAni() {
  showing = true;
  object().setActive(true);
  ctemp = tx::Color::white();
  timer = 0;
}

void RankAni::HideAni() {
  showing = false;
  object().setActive(false);
}

void RankAni::onFrame() {
  // A zero or negative aniTime counts as finished, which avoids the division and reads the curves
  // at their end.
  const float p = aniTime > 0 ? timer / aniTime : 1.0f;
  tx::Transform& t = rct ? rct->transform() : transform();
  t.setLocalPosition({0.0f, positionAc.evaluate(p) * posY, 0.0f});
  const float s = scaleAc.evaluate(p);
  t.setLocalScale({s, s, s});
  if (img) {
    ctemp.a = alphaAc.evaluate(p);
    img->setColor(ctemp);
  }
  timer += tx::clock().deltaTime;
  if (timer > aniTime) HideAni();
}

void RankAni::SetImg(int rank) {
  if (rank < 1 || rank > static_cast<int>(sps.size())) {
    tx::Log::warning("RankAni.SetImg: no picture for rank " + std::to_string(rank));
    return;
  }
  if (img) img->setSprite(sps[static_cast<size_t>(rank - 1)]);
}
