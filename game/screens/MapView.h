#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vec.h"
#include "engine/ui/PointerEvents.h"
#include "game/ui/MyButton.h"
#include "game/ui/PanelBase.h"

namespace tx {
class BoxCollider;
class Button;
class Camera;
class Image;
class RectTransform;
class Sprite;
class Text;
}  // namespace tx
class Episode;
class EpisodeSelect;
class Map;

// The level map: one page per episode in a ring carousel, map cards, the exam page, the nitro offer before
// a race and the hand-over to the loading screen.
class MapView : public PanelBase<MapView> {
  TX_COMPONENT(MapView)
 public:
  // Paging moves take 1/5 s, the opening move 1/2 s.
  static constexpr float kPagingSpeed = 5;
  static constexpr float kOpeningSpeed = 2;
  // The pages come back into view this long after the map opens.
  static constexpr float kShowPagesDelay = 0.15f;
  // The exam fee dialogs, by the currency the fee is charged in.
  static constexpr const char* kNoCoins = "没有足够的金币";
  static constexpr const char* kNoDiamonds = "没有足够的钻石";
  // The shop's pages of diamonds, coins and nitro.
  static constexpr int kShopDiamondsPage = 0;
  static constexpr int kShopCoinsPage = 2;
  static constexpr int kShopNitroPage = 3;

  tx::Ref<tx::Button> btnBack, btnPlay, btnGetFree, btnGetDiamond, btnGetCoins, btnGetNos, btnRank, btnLevel;
  tx::Ref<tx::Button> btnOk, btnCancel, btnClose;
  tx::Ref<MyButton> btnLast, btnNext;
  tx::Ref<tx::Text> txtPlayerCoins, txtPlayerTickets, txtPlayerNos;
  tx::Ref<tx::SceneObject> imgShowAdGetNos;
  std::vector<tx::Ref<tx::RectTransform>> eps;  // pages, in ring order
  std::vector<tx::Ref<EpisodeSelect>> ess;
  std::vector<tx::Ref<tx::RectTransform>> imgEps;
  tx::Ref<tx::RectTransform> imgCurrentEp;
  std::vector<std::shared_ptr<tx::Sprite>> coinAndDiamond;  // 0 coin-priced exams, 1 otherwise
  std::vector<std::shared_ptr<tx::Sprite>> mapSprites;      // by scene id
  tx::Ref<tx::SceneObject> moveGo, dontMove, carContatiner;
  // The race-loading screen. The scene builds it after the menu's panels, so when the layout leaves it
  // empty the map takes the scene's object of that name.
  tx::Ref<tx::SceneObject> Load;
  static constexpr const char* kLoadingScreenName = "LoadImg";
  float minx = 0, maxx = 0, width = 0;
  int currentIndex = 0;
  bool canmove = true;

  void onCreate() override;
  void onStart() override;
  // Desktop keys while the map shows: Left/Right page, Enter presses Play, Escape/Backspace is Back.
  void onFrame() override;

  void ShowPanel();
  void HidePanel();
  void UpdateTopText();
  void LoadGame();
  void LoadGameByVideo();
  void Move(bool isRight);
  // `num` is the current episode's index: below 0 brings page 0 from the left, otherwise page num + 1
  // from the right.
  void OnStartMove(int num);
  void LimitPos(bool isRight, bool UpdateData);
  void UpdateCurrentMap();
  void Restoration(tx::Vec2 dir);
  void ShowAdGetNos();

  void OnBtnBackClick();
  void OnBtnPlayClick();
  void OnBtnGetFreeNosClick();
  void OnBtnGetFreeCoinsClick();
  void OnOpenShowPanel(int i);
  void OnBtnLastClick();
  void OnBtnNextClick();
  void OnBtnRankClick();
  void OnBtnLevelClick();

  // The start-up (filling the pages, placing the carousel) has run.
  bool Started() const { return started; }

 private:
  tx::Routine StartUp();
  tx::Routine MoveRoutine(int target, bool isRight, float speed, bool paging);
  tx::Routine ShowPagesLater();
  void PlaceCurrentMarker();
  void HandleKeys();

  bool started = false;
  bool openingMove = false;  // paging waits for it: both moves carry the pages on moveGo
  uint64_t shownFrame = 0;   // keys of the frame that opened the map belong to the screen that opened it
};

// One episode page.
class EpisodeSelect : public tx::Component {
  TX_COMPONENT(EpisodeSelect)
 public:
  int index = 0;
  Episode* ep = nullptr;
  tx::Ref<tx::Text> episodeName;
  tx::Ref<tx::RectTransform> currentSelect;
  tx::Ref<tx::SceneObject> Locked, UnLocked;
  std::vector<tx::Ref<class MapSelelct>> maps;
  std::vector<tx::Ref<tx::Text>> txtdess;
  tx::Ref<tx::Image> examscene;
  tx::Ref<tx::Text> examscenename, examlevelname;
  tx::Ref<tx::Image> imgexamprice;
  tx::Ref<tx::Text> txtexamprice;

  void Init();
  void MapClick(int mapindex);

 private:
  void PlaceSelection(int mapindex);
};

// One map card; tapped through the map camera's ray.
class MapSelelct : public tx::Component, public IClick {
  TX_COMPONENT(MapSelelct)
 public:
  std::function<void(int)> Click;
  int index = 0;
  tx::Ref<tx::Image> mapSprite;
  std::vector<tx::Ref<tx::Image>> stars;
  tx::Ref<tx::Text> mapName, modeName, txtBestTime;
  std::shared_ptr<tx::Sprite> brightStar, darkStar;
  tx::Ref<tx::SceneObject> Locked, UnLocked;
  tx::Ref<tx::BoxCollider> boxCollider;

  MapSelelct() = default;
  MapSelelct(const MapSelelct& other) : tx::Component(other), IClick(other), index(other.index) {}

  // `levelname` is the text id of the map's name: the card shows it in the chosen language and follows a
  // change of language.
  void Init(int index, bool locked, bool played, int levelname, std::shared_ptr<tx::Sprite> map,
            const std::string& modename, int starNum, const std::string& bestTime,
            std::function<void(int)> action);
  void OnClick() override;
};

// The map's touch area: a short tap picks what the map camera's ray hits, a flick pages.
class TouchMap : public tx::Component,
                 public tx::IPointerDownHandler,
                 public tx::IInitializePotentialDragHandler,
                 public tx::IDragHandler,
                 public tx::IPointerUpHandler {
  TX_COMPONENT(TouchMap)
 public:
  // A press is a tap when it is shorter than this and ends less than √kTapMoveSquared pixels from
  // where it began.
  static constexpr float kTapTime = 0.5f;
  static constexpr float kTapMoveSquared = 10;

  tx::Ref<tx::Camera> MainCamera;
  tx::Vec2 lastPos, downPos;
  float timer = 0;
  bool isDown = false;

  void onFrame() override;
  void onDisable() override;
  void onPointerDown(tx::PointerEventData& e) override;
  void onInitializePotentialDrag(tx::PointerEventData& e) override;
  void onDrag(tx::PointerEventData& e) override;
  void onPointerUp(tx::PointerEventData& e) override;

  // What the map camera's ray through the screen point hits that can be tapped, or nothing.
  IClick* ClickableAt(tx::Vec2 screen);

 private:
  // Puts the map camera where it frames the map's canvas, so its rays meet the widgets under the pointer.
  void FrameCanvas();

  int pointerId = 0;
  tx::Vec2 currentPos;
  bool movedThisFrame = false;
};
