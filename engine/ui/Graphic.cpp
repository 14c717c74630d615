/*
 * Changes what a graphic shows and queues it with the UI system for a layout or vertex rebuild;
 * without that system the change is kept and nothing is queued.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"

namespace sx {

SX_COMPONENT(Image);
SX_COMPONENT(Text);

void Graphic::setLayoutDirty() {
  if (auto* ui = engine().module<UISystem>()) ui->markLayoutRebuild(this);
}

void Graphic::setVerticesDirty() {
  if (auto* ui = engine().module<UISystem>()) ui->markGraphicRebuild(this);
}

void Graphic::OnEnable() {
  setLayoutDirty();
  setVerticesDirty();
}

void Image::setFillAmount(float f) {
  fillAmount_ = Mathf::Clamp01(f);
  setVerticesDirty();
}

void Image::setSprite(std::string name) {
  sprite = std::move(name);
  setVerticesDirty();
}

// Marks both queues, unlike the image setters, even when the text is the same.
void Text::setText(std::string t) {
  text = std::move(t);
  setLayoutDirty();
  setVerticesDirty();
}

}  // namespace sx
