/*
 * Turns each button press into one step of the shared PlayerSettings, then reads the values back,
 * so the texts show what was kept and not what was asked for. ControlLayout records its rectangles
 * once, at Start, and computes every later layout from that record, never from the rectangles'
 * current state, so repeated changes do not add up. PlayerSettings::apply calls relayout after
 * each change, which is how a press in the panel reaches the controls on screen at once.
 */
#include "game/frontend/GameSettings.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/frontend/PlayerSettings.h"

namespace sx {
SX_COMPONENT(GameSettings);
SX_COMPONENT(ControlLayout);

namespace {
// Rounds to the nearest percent, since a cut would show a volume a hair below 0.7 as 69%. A
// control size of 1.125 gives 112.5 and shows as 113%.
std::string percent(float v) { return std::to_string(int(std::lround(v * 100))) + "%"; }

void setText(const Ref<Text>& t, const std::string& s) {
  if (Text* text = t.get()) text->setText(s);
}
}  // namespace

void GameSettings::show() {
  const SettingsValues& v = PlayerSettings::of(engine()).values();
  setText(musicValue, percent(v.music));
  setText(effectsValue, percent(v.effects));
  setText(sizeValue, percent(v.controlSize));
  setText(handValue, v.leftHanded ? "Left" : "Right");
  setText(graphicsValue, v.graphics == GraphicsQuality::Low ? "Low" : "High");
}

void GameSettings::Open() {
  gameObject()->setActive(true);
  show();
}
void GameSettings::Close() { gameObject()->setActive(false); }

void GameSettings::MusicDown() {
  PlayerSettings& s = PlayerSettings::of(engine());
  // No bounds check is needed in these handlers: the setters clamp, so a press at the end of a
  // range keeps the value there.
  s.setMusic(s.values().music - PlayerSettings::kVolumeStep);
  show();
}
void GameSettings::MusicUp() {
  PlayerSettings& s = PlayerSettings::of(engine());
  s.setMusic(s.values().music + PlayerSettings::kVolumeStep);
  show();
}
void GameSettings::EffectsDown() {
  PlayerSettings& s = PlayerSettings::of(engine());
  s.setEffects(s.values().effects - PlayerSettings::kVolumeStep);
  show();
}
void GameSettings::EffectsUp() {
  PlayerSettings& s = PlayerSettings::of(engine());
  s.setEffects(s.values().effects + PlayerSettings::kVolumeStep);
  show();
}
void GameSettings::SmallerControls() {
  PlayerSettings& s = PlayerSettings::of(engine());
  s.setControlSize(s.values().controlSize - PlayerSettings::kControlStep);
  show();
}
void GameSettings::LargerControls() {
  PlayerSettings& s = PlayerSettings::of(engine());
  s.setControlSize(s.values().controlSize + PlayerSettings::kControlStep);
  show();
}
void GameSettings::SwitchHand() {
  PlayerSettings& s = PlayerSettings::of(engine());
  s.setLeftHanded(!s.values().leftHanded);
  show();
}
void GameSettings::SwitchGraphics() {
  PlayerSettings& s = PlayerSettings::of(engine());
  s.setGraphics(s.values().graphics == GraphicsQuality::Low ? GraphicsQuality::High : GraphicsQuality::Low);
  show();
}

void ControlLayout::Start() {
  // The record must be complete before the first relayout, which overwrites the rectangles. Until
  // then placed_ is empty and a relayout from PlayerSettings changes nothing.
  placed_.clear();
  for (const auto* list : {&controls, &sides})
    for (const Ref<RectTransform>& r : *list)
      if (RectTransform* rt = r.get())
        placed_.push_back({r, list == &controls, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta});
  const SettingsValues& v = PlayerSettings::of(engine()).values();
  relayout(v.controlSize, v.leftHanded);
}

void ControlLayout::relayout(float size, bool mirrored) {
  UISystem* ui = engine().module<UISystem>();
  for (const Placed& p : placed_) {
    RectTransform* rt = p.rect.get();
    if (!rt) continue;
    rt->anchorMin = p.anchorMin;
    rt->anchorMax = p.anchorMax;
    rt->pivot = p.pivot;
    // Entries from `sides` keep factor 1. For a control at size 1.5, a fixed width of 100 becomes
    // 150.
    const float k = p.grows ? size : 1.0f;
    rt->anchoredPosition = p.position;
    // A stretched side keeps its margins; a fixed one grows.
    rt->sizeDelta = {p.anchorMin.x == p.anchorMax.x ? p.sizeDelta.x * k : p.sizeDelta.x,
                     p.anchorMin.y == p.anchorMax.y ? p.sizeDelta.y * k : p.sizeDelta.y};
    if (mirrored) {
      // Mirroring swaps the two anchors as well as reflecting them, so min stays at or below max:
      // 0.8 to 0.9 becomes 0.1 to 0.2.
      rt->anchorMin.x = 1 - p.anchorMax.x;
      rt->anchorMax.x = 1 - p.anchorMin.x;
      rt->pivot.x = 1 - p.pivot.x;
      rt->anchoredPosition.x = -rt->anchoredPosition.x;
    }
    if (ui) ui->markLayoutRebuild(rt);
  }
}

}  // namespace sx
