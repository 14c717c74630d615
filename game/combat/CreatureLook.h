#pragma once
// The look the player chose in the shop, on the creature: the skin and the tint of the selected
// shop item ("setTexture") on the creature's renderer, in a level and in the shop's preview
// (which changes the selection while it is up). An index without a skin keeps the creature's
// own look, with a log line.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace sx {

class CreatureLook : public Behaviour {
public:
  std::vector<Asset<Texture>> skins;  // by shop item index, as the shop lists them
  std::vector<Color> colors;          // the tint of each; white where none is given
  Ref<MeshRenderer> body;             // null: the renderer on this object

  static void describe(Describe<CreatureLook>& d) { d.SX_FIELD(skins).SX_FIELD(colors).SX_FIELD(body); }

  void Start() override;
  void Update() override;

private:
  void wear(int item);
  int worn_ = -1;
};

}  // namespace sx
