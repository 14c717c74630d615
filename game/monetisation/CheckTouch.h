#pragma once
// The publisher's chest box, shown before a level starts while publisher advertising is on: the
// player taps a bobbing chest until the fill reaches 0.6, then the level starts. The fill drains
// by a third per second, so it opens only for more than ten taps in three seconds. Its first
// reach of 0.2 asks the bridge for an interstitial, its opening for an advertising video event.
// One box per run, made from "Prefab/UIPrefab/ChestTouch" on its first showing and reused.
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/ui/Controls.h"

namespace sx {

class CheckTouch : public Behaviour {
public:
  static constexpr const char* kResource = "Prefab/UIPrefab/ChestTouch";
  static constexpr float kAdAt = 0.2f;    // fill that asks for the interstitial
  static constexpr float kOpenAt = 0.6f;  // fill that opens the box
  static constexpr float kPerTap = 0.1f;

  static inline Ref<CheckTouch> Instance;

  Ref<Slider> slider;             // the fill, 0..1
  std::function<void()> action;   // what opening the box goes on with
  bool isGet = false;             // the box has opened
  bool isAd = false;              // this showing's interstitial has been asked for
  Ref<GameObject> boxBg;          // the glow turning behind the chest
  Ref<GameObject> box;            // the bobbing chest
  float origin = 0;               // the chest's first local height
  float form = 0, to = 0;         // this half-bob's start and end heights
  float posY = 0;                 // seconds into this half-bob

  static void describe(Describe<CheckTouch>& d) {
    d.SX_FIELD(slider)
        .SX_FIELD(isGet)
        .SX_FIELD(isAd)
        .SX_FIELD(boxBg)
        .SX_FIELD(box)
        .SX_FIELD(origin)
        .SX_FIELD(form)
        .SX_FIELD(to)
        .SX_FIELD(posY)
        .SX_OP(TouchCheck)
        .SX_OP(CheckValue);
  }

  // Shows the box with a fresh fill; `action` runs when it opens. Made on first use. When the
  // template cannot be made the level must still start: `action` runs at once, with a log line.
  static void Show(std::function<void()> action);

  void Start() override;
  void FixedUpdate() override;
  // One tap on the chest.
  void TouchCheck();
  // After each tap: the interstitial at 0.2, the opening at 0.6.
  void CheckValue();

private:
  float height() const;
  void setHeight(float y);
};

}  // namespace sx
