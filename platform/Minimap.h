#pragma once
// The minimap: a camera high above a target, looking straight down, drawn into a frame in a
// corner of the screen, with a dot for every character that carries a marker.
//
// Scene set-up: an object tagged "MiniMap" with a Camera and a MiniMap; `panel` is the canvas
// the level switches on and off (the quest driver's map panel), `frame` the rectangle of that
// canvas the map fills. Characters carry a MinimapMarker; the dot goes with the marker, so
// destroying the marker takes the character off the map.
//
//   {"name": "MiniMapCamera", "tag": "MiniMap", "components": [
//     {"type": "Camera", "depth": 2, "clearFlags": "SolidColor"},
//     {"type": "MiniMap", "panel": "MiniMap", "frame": "MiniMap/Frame", "size": 45}]}
//   {"type": "MinimapMarker", "kind": "Enemy"}
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace sx {

enum class MarkerKind { Player, Enemy, Ally, Other };

class MinimapMarker : public Behaviour {
public:
  MarkerKind kind = MarkerKind::Other;
  Color color{0, 0, 0, 0};  // alpha 0: the kind's own colour
  float size = 12;          // canvas units across

  static void describe(Describe<MinimapMarker>& d) { d.SX_FIELD(kind).SX_FIELD(color).SX_FIELD(size); }
  static void validate(const MinimapMarker& c, LoadContext& ctx);

  // Yellow for the player, red for enemies, green for allies, grey for the rest.
  static Color kindColor(MarkerKind kind);
  Color shownColor() const { return color.a > 0 ? color : kindColor(kind); }

  // The engine's enabled markers, in the order they were switched on: the map draws these
  // without looking through every object.
  static const std::vector<MinimapMarker*>& enabledIn(Engine& engine);

  void OnEnable() override;
  void OnDisable() override;
};

class MiniMap : public Behaviour {
public:
  Ref<GameObject> target;       // followed; the object tagged "Player" while unset
  Ref<Camera> mapCamera;        // the camera on this object while unset
  Ref<Canvas> panel;            // the map shows while this canvas is enabled (none: always)
  Ref<RectTransform> frame;     // where the map is drawn; the camera's own rect while unset
  float height = 120;           // metres above the target
  float size = 45;              // metres from the map's centre to its top edge
  bool rotateWithTarget = false;  // false: north (+Z) is always up
  std::string dotTexture = "map_dot";  // the markers' sprite; empty draws squares

  static void describe(Describe<MiniMap>& d) {
    d.SX_FIELD(target)
        .SX_FIELD(mapCamera)
        .SX_FIELD(panel)
        .SX_FIELD(frame)
        .SX_FIELD(height)
        .SX_FIELD(size)
        .SX_FIELD(rotateWithTarget)
        .SX_FIELD(dotTexture)
        .op("SetTarget", &MiniMap::setTarget);
  }
  static void validate(const MiniMap& c, LoadContext& ctx);

  void setTarget(GameObject* go) { target = go; }
  // Whether the map is on screen this frame: its panel enabled, a camera to draw it.
  bool showing() const { return showing_; }
  // The frame on the screen, canvas units, origin bottom-left.
  Rect screenRect() const { return screenRect_; }
  // Where a world position lands on the screen (canvas units, origin bottom-left), and
  // whether it is inside the frame.
  bool mapPoint(Vector3 world, Vector2& out) const;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnGUI() override;

private:
  Camera* camera();
  void place();
  void showFrame(bool on);
  bool showing_ = false;
  Rect screenRect_{};
};

}  // namespace sx

SX_ENUM(sx::MarkerKind, "Player", "Enemy", "Ally", "Other");
