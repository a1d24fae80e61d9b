#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace tx {
class Image;
class Sprite;
class Text;
struct AsyncLoad;
}  // namespace tx

// The race-loading screen: shows the current map and a tip while its race scene loads, with a bar
// that moves at most one percent a frame, and lets the scene in once the bar is full. The picture
// goes on the Image of this component's object.
class LoadImg : public tx::Component {
  TX_COMPONENT(LoadImg)
 public:
  tx::Ref<tx::Image> imgload;  // fill bar
  tx::Ref<tx::Text> txtName;
  tx::Ref<tx::Text> txtDesc;
  tx::Ref<tx::Text> txtPrice;
  tx::Ref<tx::Text> txtTs;  // tip
  std::vector<std::shared_ptr<tx::Sprite>> mapSprite;  // pictures by scene number

  int ShownPercent() const { return mProgress; }
  int LoadedPercent() const { return mCur; }
  const std::shared_ptr<tx::AsyncLoad>& Operation() const { return asyncOperation; }

  void onStart() override;
  void onFrame() override;

 private:
  std::shared_ptr<tx::AsyncLoad> asyncOperation;
  int mProgress = 0;
  int mCur = 0;
  bool loading = false;
  bool failed = false;
};
