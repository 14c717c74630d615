#pragma once
// Things a canvas draws. A renderer reads them; here they also take part in hit tests: a
// graphic with raycastTarget set catches the pointer. Over a button (on the button's object or
// under it) it is part of that button; anywhere else it blocks whatever lies beneath it.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Codec.h"

namespace sx {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Graphic : public Behaviour {
public:
  Color color = Color::white();
  bool raycastTarget = true;

  static void describe(Describe<Graphic>& d) {
    d.SX_FIELD(color).SX_FIELD(raycastTarget);
  }

  // Puts this graphic on the UI system's rebuild queues (when the engine has one).
  void setLayoutDirty();
  void setVerticesDirty();
  void OnEnable() override;
};

class Image final : public Graphic {
public:
  std::string sprite;  // sprite name; empty draws a plain rectangle in `color`
  FillMethod fillMethod = FillMethod::None;

  static void describe(Describe<Image>& d) {
    d.base<Graphic>()
        .SX_FIELD(sprite)
        .field("fillAmount", &Image::fillAmount_)
        .SX_FIELD(fillMethod)
        .op("SetFillAmount", &Image::setFillAmount)
        .op("SetSprite", &Image::setSprite);
  }

  // How much of a filled image shows, 0..1 (a file may hold anything; reading clamps).
  float fillAmount() const { return Mathf::Clamp01(fillAmount_); }
  void setFillAmount(float f);
  void setSprite(std::string name);

private:
  float fillAmount_ = 1;
};

class Text final : public Graphic {
public:
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;

  Text() {
    color = Color(50 / 255.0f, 50 / 255.0f, 50 / 255.0f);
    raycastTarget = false;  // labels never catch the pointer unless asked to
  }

  static void describe(Describe<Text>& d) {
    d.base<Graphic>()
        .SX_FIELD(text)
        .SX_FIELD(fontSize)
        .SX_FIELD(alignment)
        .op("SetText", &Text::setText);
  }

  void setText(std::string t);
};

}  // namespace sx

SX_ENUM(sx::FillMethod, "None", "Horizontal", "Vertical", "Radial360");
SX_ENUM(sx::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
        "LowerLeft", "LowerCenter", "LowerRight");
