// The screens before a level as the automatic player reads them: which level button is the next
// to play, that the foremost button of a dialog is pressed first, one press at a time, and that
// a name asked for is tapped, typed and saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/autoplay/FrontScreens.h"
#include "app/autoplay/Hands.h"
#include "app/autoplay/Sight.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/WidgetInput.h"
#include "engine/ui/UISystem.h"
#include "game/monetisation/PurchaseStore.h"

namespace sx {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct LevelButton {
  const char* label;
  bool usable;
  int stars;
};

// A canvas of level buttons as the level selection builds them: the number on the face, the
// stars as images under the button.
nlohmann::json levelScreen(const std::vector<LevelButton>& buttons) {
  nlohmann::json children = nlohmann::json::array();
  int i = 0;
  for (const LevelButton& b : buttons) {
    nlohmann::json stars = nlohmann::json::array();
    for (int s = 0; s < b.stars; ++s)
      stars.push_back({{"name", "Star" + std::to_string(s + 1)}, {"components", {{{"type", "Image"}, {"sprite", "star"}}}}});
    // A hidden star is not seen.
    stars.push_back({{"name", "Unearned"}, {"active", false}, {"components", {{{"type", "Image"}, {"sprite", "star"}}}}});
    children.push_back({{"prefab", "UI/Button"},
                        {"name", "B" + std::to_string(i++)},
                        {"set", {{"Label/Text.text", b.label}, {"Button.interactable", b.usable}}},
                        {"children", stars}});
  }
  return {{"objects", {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", children}}}}};
}

TEST(AutoplayFront, TheNextLevelIsTheFirstUsableOneWithoutStarsNotWonYet) {
  struct Case {
    const char* what;
    std::vector<LevelButton> buttons;
    std::vector<int> won;
    const char* next;  // the label of the button chosen, or null for none
  };
  const Case cases[] = {
      {"a fresh selection", {{"1", true, 0}, {"2", false, 0}, {"3", false, 0}}, {}, "1"},
      {"level 1 won", {{"1", true, 3}, {"2", true, 0}, {"3", false, 0}}, {}, "2"},
      {"shown out of order", {{"3", true, 0}, {"1", true, 3}, {"2", true, 0}}, {}, "2"},
      {"one star is enough", {{"1", true, 1}, {"2", true, 0}}, {}, "2"},
      {"won but drawn without stars", {{"1", true, 3}, {"2", true, 0}, {"3", true, 0}}, {2}, "3"},
      {"everything won", {{"1", true, 3}, {"2", true, 2}}, {}, nullptr},
      {"locked levels are not pressed", {{"1", true, 3}, {"2", false, 0}}, {}, nullptr},
      {"labels that are no level", {{"HOME", true, 0}, {"0", true, 0}, {"2x", true, 0}, {"-1", true, 0}, {"4", true, 0}}, {}, "4"},
  };
  for (const Case& c : cases) {
    EngineConfig config;
    config.content = STOMRAX_SOURCE_CONTENT;
    Engine e(config);
    UISystem::of(e);
    e.loadObjects(levelScreen(c.buttons), "levels.json");
    Sight sight(e, nullptr);
    const SeenButton* next = FrontScreens::nextLevel(sight, c.won);
    if (!c.next) {
      EXPECT_EQ(next, nullptr) << c.what << ": " << next->label;
    } else {
      ASSERT_NE(next, nullptr) << c.what;
      EXPECT_EQ(next->label, c.next) << c.what;
    }
  }
}

TEST(AutoplayFront, TheForemostButtonFirstThenAPause) {
  // A daily-reward panel: Claim (read a little longer) comes before Close; each press hides
  // its own button, as the game's claim greys it out.
  auto button = [](const char* name) {
    nlohmann::json hide = {{{"target", std::string("Canvas/") + name}, {"call", "GameObject.SetActive"}, {"arg", false}}};
    return nlohmann::json{{"prefab", "UI/Button"}, {"name", name}, {"set", {{"Label/Text.text", name}, {"Button.onClick", hide}}}};
  };
  nlohmann::json doc = {
      {"objects", {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {button("Close"), button("Claim")}}}}}};
  EngineConfig config;
  config.content = STOMRAX_SOURCE_CONTENT;
  Engine e(config);
  UISystem::of(e);
  Hands hands;
  FrontScreens front;
  std::vector<std::pair<std::string, int>> presses;
  int frame = 0;
  e.addInputSource([&](Engine& en) {
    Sight sight(en, nullptr);
    front.act(sight, hands);
    if (!front.pressed().empty()) presses.push_back({front.pressed(), frame});
    hands.apply(en);
  });
  e.loadObjects(doc, "daily.json");
  for (; frame < 300 && presses.size() < 2; ++frame) e.step(kFrame);
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[0].first, "Claim");
  EXPECT_EQ(presses[1].first, "Close");
  double claimAfter = 0;
  for (const auto& r : FrontScreens::rules())
    if (std::string(r.label) == "Claim") claimAfter = r.after;
  EXPECT_NEAR(presses[0].second * kFrame, claimAfter, 2 * kFrame) << "Close, quicker to read, did not go first";
  EXPECT_NEAR((presses[1].second - presses[0].second) * kFrame, FrontScreens::kBetween, 2 * kFrame);
  EXPECT_TRUE(Sight(e, nullptr).buttons().empty()) << "both presses reached their buttons";
}

TEST(AutoplayFront, ANameAskedForIsTypedAndSavedAndTheFirstLeadsToTheShop) {
  EngineConfig config;
  config.content = STOMRAX_SOURCE_CONTENT;
  Engine e(config);
  UISystem::of(e);
  e.addModule<WidgetInput>(e);
  Hands hands;
  FrontScreens front;
  std::vector<std::string> presses;
  e.addInputSource([&](Engine& en) {
    Sight sight(en, nullptr);
    front.act(sight, hands);
    if (!front.pressed().empty()) presses.push_back(front.pressed());
    hands.apply(en);
  });
  std::string err;
  ASSERT_TRUE(e.loadSceneNow("MainMenu", &err)) << err;
  e.step(kFrame);
  // The player asks for the name panel; the daily reward, also up on a fresh install, waits.
  hands.click("Canvas/Main/Name");
  for (int i = 0; i < 240 && e.prefs().getString("PlayerName", "?") == "?"; ++i) e.step(kFrame);
  EXPECT_EQ(e.prefs().getString("PlayerName", "?"), FrontScreens::kName);
  const std::vector<std::string> road = {"name field", std::string("keys ") + FrontScreens::kName, "Save"};
  EXPECT_EQ(presses, road);
  e.step(kFrame);
  GameObject* shop = e.find("Canvas/Shop");
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(shop->activeSelf()) << "the first name saved opens the shop";
}

TEST(AutoplayFront, APurchaseIsRefused) {
  EngineConfig config;
  config.content = STOMRAX_SOURCE_CONTENT;
  Engine e(config);
  UISystem::of(e);
  Hands hands;
  FrontScreens front;
  std::vector<std::string> presses;
  e.addInputSource([&](Engine& en) {
    Sight sight(en, nullptr);
    front.act(sight, hands);
    if (!front.pressed().empty()) presses.push_back(front.pressed());
    hands.apply(en);
  });
  std::string err;
  ASSERT_TRUE(e.loadSceneNow("MainMenu", &err)) << err;
  e.step(kFrame);
  // A slip of the finger: the remove-ads offer and its Buy; the store asks to confirm.
  hands.click("Canvas/Main/NoAds");
  e.step(kFrame);
  hands.click("Canvas/RemoveAds/Panel/Buy");
  e.step(kFrame);
  ASSERT_NE(e.find("PurchaseDialog"), nullptr);
  for (int i = 0; i < 240 && e.find("PurchaseDialog"); ++i) e.step(kFrame);
  EXPECT_EQ(e.find("PurchaseDialog"), nullptr);
  ASSERT_FALSE(presses.empty());
  EXPECT_EQ(presses.front(), "Cancel");
  for (int i = 0; i < 30; ++i) e.step(kFrame);
  EXPECT_FALSE(store::isPurchased(e, store::NoAds));
}

// Once every city level is won, the road goes home from the city's selection and on to the
// shop's JUNGLE, where the city's levels won in this sitting do not hide the jungle's.
TEST(AutoplayFront, AWonCityLeadsHomeAndOnToTheJungle) {
  EngineConfig config;
  config.content = STOMRAX_SOURCE_CONTENT;
  Engine e(config);
  UISystem::of(e);
  Hands hands;
  FrontScreens front;
  std::vector<std::string> presses;
  e.addInputSource([&](Engine& en) {
    Sight sight(en, nullptr);
    front.act(sight, hands);
    if (!front.pressed().empty()) presses.push_back(front.pressed());
    hands.apply(en);
  });
  auto button = [](const char* label) {
    return nlohmann::json{{"prefab", "UI/Button"}, {"name", label}, {"set", {{"Label/Text.text", label}}}};
  };
  auto shop = [&] {
    return nlohmann::json{{"objects", {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {button("CITY"), button("JUNGLE")}}}}}};
  };
  auto selection = [&](std::vector<LevelButton> levels) {
    nlohmann::json doc = levelScreen(levels);
    doc["objects"][0]["children"].push_back(button("HOME"));
    return doc;
  };
  // Shows a screen until the player has pressed `count` buttons in all.
  auto show = [&](const nlohmann::json& doc, size_t count) {
    e.loadObjects(doc, "screen.json");
    for (int i = 0; i < 300 && presses.size() < count; ++i) e.step(kFrame);
    if (GameObject* canvas = e.find("Canvas")) e.destroy(canvas);
    for (int i = 0; i < 40; ++i) e.step(kFrame);  // the next screen is a moment away
  };
  show(shop(), 1);
  show(selection({{"1", true, 0}, {"2", false, 0}}), 2);
  front.levelWon();  // its Next was pressed
  // Back in the city's selection: level 1 won in this sitting, drawn without its stars yet.
  show(selection({{"1", true, 0}, {"2", true, 3}}), 3);
  show(shop(), 4);
  show(selection({{"1", true, 0}, {"2", false, 0}}), 5);
  const std::vector<std::string> road = {"CITY", "level 1", "HOME", "JUNGLE", "level 1"};
  EXPECT_EQ(presses, road);
  EXPECT_EQ(front.set(), "JUNGLE");
}

}  // namespace
}  // namespace sx
