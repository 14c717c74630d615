#pragma once
// What a person sees of the game on one frame: where things stand in the world (positions,
// headings, names and tags of active objects), which interface buttons are on screen and usable,
// and what the labels on screen say. Goals read the game only through this, never a game field.
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace sx {

class Engine;
class GameObject;
class Button;
class InputField;
class Image;
class Text;

// One thing in view.
struct Seen {
  std::string name;
  std::string path;  // tells apart things of one name
  Vector3 position;
  Vector3 forward;
};

// A button on screen, by the words on it.
struct SeenButton {
  std::string label;
  std::string path;  // where a click goes
  int stars = 0;     // stars showing on it (a completed level's)
  std::string picture;  // the sprite it shows, for buttons that carry an icon instead of words
  float fill = 1;       // how much of its picture is filled in (a skill that is refilling)
};

// A text field on screen that can be typed into.
// A button the player presses when it is on screen: its words and how long it is read first.
struct PressRule {
  const char* label;  // the words on the button
  double after;       // seconds on screen before the press
};

struct SeenField {
  std::string path;
  Vector2 at;        // its middle, in canvas units: where a tap goes
  std::string text;  // what has been typed in it
};

// What it has seen is kept in storage reused from frame to frame: a steady frame of looking
// allocates nothing, and only what is active is looked at.
class Sight {
public:
  // Looks at the scene as it stands. `creature` is the player's own, once known.
  Sight(Engine& engine, const GameObject* creature);
  // Looks again, on a later frame.
  void look(const GameObject* creature);

  double now() const { return now_; }
  const std::optional<Seen>& creature() const { return creature_; }
  // Active objects with this tag, in scene order; the list holds until the next look.
  const std::vector<Seen>& tagged(std::string_view tag) const;
  // Active objects whose name begins with `prefix` ("Marker", "VehicleFire"), in scene order.
  const std::vector<Seen>& named(std::string_view prefix) const;
  // Usable buttons on showing canvases, in scene order.
  const std::vector<SeenButton>& buttons() const { return buttons_; }
  // Usable text fields on showing canvases, in scene order.
  const std::vector<SeenField>& fields() const { return fields_; }
  // The usable button whose label reads `label`, if one is on screen.
  const SeenButton* button(std::string_view label) const;
  // The usable button showing this picture, if one is on screen.
  const SeenButton* buttonShowing(std::string_view picture) const;
  // The text of the first showing label object called `name` ("Objective", "Goal"), or empty.
  const std::string& label(std::string_view name) const;
  // The text of the showing label at this object path ("MainCanvas/Health/Value"), or empty.
  const std::string& labelAt(std::string_view path) const;

private:
  // One list asked for this look, by its tag or name prefix.
  struct Asked {
    bool byTag;
    std::string key;
    unsigned look = 0;
    std::vector<Seen> seen;
  };
  const std::vector<Seen>& list(bool byTag, std::string_view key) const;
  // Entry `i` of `list`, made from spare room when the list grows.
  Seen& entry(std::vector<Seen>& list, size_t i) const;
  void trim(std::vector<Seen>& list, size_t n) const;

  Engine& engine_;
  double now_ = 0;  // unscaled seconds: a paused game still has a clock for the person
  unsigned look_ = 0;
  std::optional<Seen> creature_;
  std::vector<SeenButton> buttons_;
  std::vector<SeenField> fields_;
  mutable std::deque<Asked> asked_;  // a deque: lists handed out stay where they are
  mutable std::vector<Seen> spare_;  // entries a shorter list gave back, with their strings' room
  std::vector<Button*> buttonScratch_;
  std::vector<InputField*> fieldScratch_;
  std::vector<Image*> imageScratch_;
  mutable std::vector<Text*> textScratch_;
  mutable std::vector<GameObject*> objectScratch_;
};

}  // namespace sx
