#pragma once
// The settings panel, opened from the main menu and from the pause panel, and the layout of a
// screen's on-screen controls that follows the control size and the hand.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace sx {

// On the panel's root; its buttons call these. The texts show the values as they are.
class GameSettings : public Behaviour {
public:
  Ref<Text> musicValue, effectsValue, sizeValue, handValue, graphicsValue;

  static void describe(Describe<GameSettings>& d) {
    d.SX_FIELD(musicValue)
        .SX_FIELD(effectsValue)
        .SX_FIELD(sizeValue)
        .SX_FIELD(handValue)
        .SX_FIELD(graphicsValue)
        .SX_OP(Open)
        .SX_OP(Close)
        .SX_OP(MusicDown)
        .SX_OP(MusicUp)
        .SX_OP(EffectsDown)
        .SX_OP(EffectsUp)
        .SX_OP(SmallerControls)
        .SX_OP(LargerControls)
        .SX_OP(SwitchHand)
        .SX_OP(SwitchGraphics);
  }

  void OnEnable() override { show(); }

  void Open();
  void Close();
  void MusicDown();
  void MusicUp();
  void EffectsDown();
  void EffectsUp();
  void SmallerControls();
  void LargerControls();
  void SwitchHand();
  void SwitchGraphics();

private:
  void show();
};

// On a canvas: the controls it lists grow and shrink with the control size (about their own
// centres, so that neighbours further up keep clear of them) and change sides for the left
// hand; what
// `sides` lists (the bars, the minimap) only changes sides, to make room for them.
class ControlLayout : public Behaviour {
public:
  std::vector<Ref<RectTransform>> controls;
  std::vector<Ref<RectTransform>> sides;

  static void describe(Describe<ControlLayout>& d) { d.SX_FIELD(controls).SX_FIELD(sides); }

  void Start() override;
  void relayout(float size, bool mirrored);

private:
  struct Placed {
    Ref<RectTransform> rect;
    bool grows = true;
    Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
  };
  std::vector<Placed> placed_;  // as the scene file put them
};

}  // namespace sx
