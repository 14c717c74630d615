// When the automatic player reaches for a skill: a heal when its health bar runs low, a pup once
// nearby enemies hurt it and it has none, and never while the shared refill runs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/autoplay/Hands.h"
#include "app/autoplay/SkillUse.h"
#include "app/autoplay/Sight.h"
#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"

namespace sx {
namespace {

// A click on the button deactivates the object called name plus "Pressed". The test reads a press
// from that object no longer being found, so the scene needs one such object for each button made
// here.
nlohmann::json skillButton(const char* name, const char* sprite, float fill) {
  return {{"prefab", "UI/Button"},
          {"name", name},
          {"set",
           {{"Image.sprite", sprite},
            {"Image.fillAmount", fill},
            {"Label/Text.text", ""},
            {"Button.onClick", {{{"target", std::string(name) + "Pressed"}, {"call", "GameObject.SetActive"}, {"arg", false}}}}}}};
}

TEST(AutoplaySkills, HealsWhenLowCallsAPupWhenHurtAndWaitsForTheRefill) {
  // A share of 0.3 is low enough to heal, with or without an ally. A share of 0.8 is too high for
  // a heal but counts as hurt, so it calls a pup unless one is already there; full health presses
  // nothing.
  struct Case {
    const char* health;
    // Goes into the fill of the FireBall button alone, while Heal and Summon stay at 1. A 0.5 here
    // still has to hold back the heal at 300/1000, which shows that the refill is shared.
    float refill;
    bool ally;
    const char* pressed;  // "" for none
  } cases[] = {{"300/1000", 1, false, "Heal"},  {"800/1000", 1, false, "Summon"}, {"1000/1000", 1, false, ""},
               {"300/1000", 0.5f, false, ""},   {"800/1000", 1, true, ""},        {"300/1000", 1, true, "Heal"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.health) + " refill " + std::to_string(c.refill) + (c.ally ? " ally" : ""));
    // A new engine for each case, so that an object deactivated by one press cannot count as a
    // press in the next case.
    EngineConfig config;
    config.content = STOMRAX_SOURCE_CONTENT;
    Engine e(config);
    UISystem::of(e);
    nlohmann::json objects = {
        {{"name", "MainCanvas"},
         {"components", {{{"type", "Canvas"}}}},
         {"children",
          {{{"name", "Health"}, {"children", {{{"prefab", "UI/Label"}, {"name", "Value"}, {"set", {{"Text.text", c.health}}}}}}},
           skillButton("FireBall", "skill_fireball", c.refill), skillButton("Heal", "skill_heal", 1),
           skillButton("Summon", "skill_summon", 1)}}},
        {{"name", "Rex"}, {"tag", "Player"}},
        {{"name", "Soldier"}, {"tag", "Enemy"}, {"position", {0, 0, 12}}},
        {{"name", "HealPressed"}},
        {{"name", "SummonPressed"}},
        {{"name", "FireBallPressed"}}};
    if (c.ally) objects.push_back({{"name", "Pup"}, {"tag", "Ally"}, {"position", {2, 0, 0}}});
    e.loadObjects({{"objects", objects}}, "skills.json");
    Hands hands;
    SkillUse skills;
    // Sight is built anew on every step so that it looks at the current scene. The choice goes
    // into hands first and reaches the engine only through apply, so act has to come before it.
    e.addInputSource([&](Engine& en) {
      Sight sight(en, en.find("Rex"));
      skills.act(sight, hands);
      hands.apply(en);
    });
    // Ten frames, about a sixth of a second, leave time for a press to become a click and for its
    // handler to run.
    for (int i = 0; i < 10; ++i) e.step(1.0f / 60.0f);
    EXPECT_EQ(e.find("HealPressed") == nullptr, std::string(c.pressed) == "Heal");
    EXPECT_EQ(e.find("SummonPressed") == nullptr, std::string(c.pressed) == "Summon");
    // The fireball stays unpressed in all six cases, even with its refill full.
    EXPECT_NE(e.find("FireBallPressed"), nullptr);
  }
}

TEST(AutoplaySkills, HealthIsReadFromTheBarsText) {
  // Text that does not read as a share counts as full health, so a missing or broken bar never
  // looks like a reason to heal. "5/0" falls under the same rule, which keeps a zero maximum out
  // of the division.
  struct Case {
    const char* text;
    float share;
  } cases[] = {{"640/1000", 0.64f}, {"0/1000", 0}, {"", 1}, {"x/100", 1}, {"5/0", 1}, {"1000", 1}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(SkillUse::healthShare(c.text), c.share) << c.text;
}

}  // namespace
}  // namespace sx
