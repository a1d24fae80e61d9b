/*
 * Swaps the race camera for a free camera rig and swaps back on continue. onCreate detaches the
 * rig and poses it from the race camera, and onStart switches it on. Being detached, the rig does
 * not go with the panel, so OnBtnContinue destroys it separately.
 */
#include "game/race/JieTu.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "game/race/FreeCamera.h"
#include "game/race/GameView.h"
#include "game/ui/PanelBase.h"
#include "game/vehicles/Zelk_Camera.h"

void JieTu::onCreate() {
  Zelk_Camera* race = Zelk_Camera::Instance.get();
  if (parent) {
    tx::Transform& rig = parent->transform();
    rig.setParent(nullptr);
    rig.setLocalScale(tx::Vec3::one());
    // The free camera starts where the race camera was, looking the same way.
    if (race) {
      const tx::Transform& lens = race->cam ? race->cam->transform() : race->transform();
      const tx::Vec3 e = lens.eulerAngles();
      rig.setPosition(lens.position());
      // Heading goes on the rig and pitch on the child below it, so the rig itself stays upright.
      rig.setRotation(tx::Quat::euler(0.0f, e.y, 0.0f));
      if (move && move->transform().isChildOf(rig)) move->transform().setLocalEulerAngles({e.x, 0.0f, 0.0f});
    }
  }
  showRaceCamera(false);
  tx::Ref<JieTu> self(this);
  PanelCore::RegisterBtn(btnContinue, [self] {
    if (self) self->OnBtnContinue();
  });
}

void JieTu::onStart() {
  if (!parent) return;
  parent->transform().setParent(nullptr);
  parent->setActive(true);
}

void JieTu::OnBtnContinue() {
  // The lines below still read this panel's members, which relies on destroy leaving the object in
  // place until the handler returns.
  tx::engine().destroy(&object());
  if (GameView* view = GameView::Instance.get())
    if (tx::Transform* ui = view->transform().parent()) ui->object().setActive(true);
  showRaceCamera(true);
  if (move) tx::engine().destroy(&move->object());
  if (parent) tx::engine().destroy(parent.get());
  tx::clock().timeScale = 1.0f;
}

void JieTu::showRaceCamera(bool show) {
  Zelk_Camera* race = Zelk_Camera::Instance.get();
  if (!race) return;
  race->object().setActive(show);
  for (const auto& label : race->lookatMe)
    if (label) label->setActive(show);
}
