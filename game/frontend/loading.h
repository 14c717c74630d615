#pragma once
// The loading screen every level passes through: a bar that fills in nine frames (it does not
// measure anything), a tip, and one second later the level scene stored under "sceneIndex".
// Also the self-removing overlay of the start-up screens.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

class Image;
class Text;

class loading : public Behaviour {
public:
  Ref<Image> LoadingBar;        // fill 0 to 1
  Ref<Text> tipsTextField;
  std::vector<std::string> Tips;
  // Opened when "sceneIndex" is absent or names no scene of the build: a first quick play has
  // no level set chosen yet.
  std::string fallbackScene = "STOMRAX";

  static void describe(Describe<loading>& d) {
    d.SX_FIELD(LoadingBar).SX_FIELD(tipsTextField).SX_FIELD(Tips).SX_FIELD(fallbackScene).SX_OP(showTips);
  }

  void Start() override;
  void Update() override;
  // A tip drawn at random; with no tips, nothing changes.
  void showTips();

  // The level scene the screen will open.
  std::string levelScene() const;

private:
  Routine openLevel();
};

class loadingPanl : public Behaviour {
public:
  static void describe(Describe<loadingPanl>&) {}
  void Start() override;  // gone seven seconds later
};

}  // namespace sx
