// The jungle's prefabs as shipped: every prop and building sounds like something when hit and
// pays when smashed, every vehicle burns out, and every character fights or flees with clips
// it has, leaves a body and shows on the minimap.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/combat/ByName.h"
#include "game/combat/StatusC.h"
#include "game/world/ai/AIsetC.h"
#include "game/world/props/Props.h"
#include "game/world/vehicles/DestroyObjectC.h"
#include "game/world/vehicles/VehicleHealth.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

// Lists every entry of the Jungle prefab folder, whatever it holds; kind only labels the failure
// message, and the callers pick by tag after loading. Sorting is needed because directory
// iteration has no fixed order.
std::vector<std::string> jungleTemplates(const char* kind) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(STOMRAX_SOURCE_CONTENT) / "prefabs" / "Jungle"))
    names.push_back("Jungle/" + e.path().stem().string());
  std::sort(names.begin(), names.end());
  EXPECT_FALSE(names.empty()) << kind;
  return names;
}

TEST(JunglePrefabs, SmashablesSoundAndPayVehiclesBurnOut) {
  Engine engine{realContent()};
  int props = 0, buildings = 0, vehicles = 0;
  for (const std::string& name : jungleTemplates("smashables")) {
    SCOPED_TRACE(name);
    std::string error;
    GameObject* t = engine.loadPrefab(name, &error);
    ASSERT_NE(t, nullptr) << error;
    if (t->compareTag("Props")) {
      ++props;
      // The sound is found from the object's name, so renaming a prop can silence it and fail
      // here.
      EXPECT_NE(SoundManager::impactOf(t->name), SoundManager::Impact::None) << t->name;
      auto* destroyer = t->getComponent<PropsDestroyer>();
      ASSERT_NE(destroyer, nullptr);
      EXPECT_TRUE(destroyer->popUp) << "a smashed prop pays score";
      EXPECT_GT(destroyer->Gain, 0);
      EXPECT_NE(t->getComponent<BoxCollider>(), nullptr);
    } else if (t->compareTag("Building")) {
      ++buildings;
      EXPECT_EQ(SoundManager::impactOf(t->name), SoundManager::Impact::Building) << t->name;
      auto* health = t->getComponent<VehicleHealth>();
      ASSERT_NE(health, nullptr);
      EXPECT_TRUE(health->DustStorm) << "a building sinks in its dust";
    } else if (t->compareTag("Vehicle")) {
      ++vehicles;
      EXPECT_NE(t->getComponent<VehicleHealth>(), nullptr);
      auto* burn = t->getComponent<DestroyObjectC>();
      ASSERT_NE(burn, nullptr);
      // An enabled DestroyObjectC starts counting down to its removal at once, so a prefab that
      // shipped with it on would lose its vehicles with no hit taken.
      EXPECT_FALSE(burn->enabled()) << "the wreck burns only once destroyed";
      EXPECT_TRUE(burn->DestroyEffect);
    }
  }
  // Prefabs with other tags are passed over, so these minimums catch a loss of tags that would
  // otherwise leave nothing to check.
  EXPECT_GE(props, 10);
  EXPECT_GE(buildings, 2);
  EXPECT_GE(vehicles, 2);
}

TEST(JunglePrefabs, CharactersHaveTheirClipsBodiesAndMarkers) {
  Engine engine{realContent()};
  int characters = 0;
  for (const std::string& name : jungleTemplates("characters")) {
    std::string error;
    GameObject* t = engine.loadPrefab(name, &error);
    ASSERT_NE(t, nullptr) << name << ": " << error;
    if (!t->compareTag("Enemy") && !t->compareTag("insect")) continue;
    SCOPED_TRACE(name);
    ++characters;
    GameObject* go = engine.instantiate(*t, Vector3{0, 0, 0}, Quaternion::identity());
    auto* status = go->getComponent<StatusC>();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->deathBody) << "a death leaves a body";
    EXPECT_GT(status->maxHealth, 0);
    auto* ai = go->getComponent<AIsetC>();
    ASSERT_NE(ai, nullptr);
    // Which half applies depends on Agressive: an aggressive character must have an attack prefab,
    // whatever its flee distance, and one that is not must flee from a distance above 0.
    EXPECT_TRUE(ai->Agressive ? bool(ai->bulletPrefab) : ai->FleeAwayDistance > 0) << "it fights back or it flees";
    EXPECT_NE(byname::component(*go, "MinimapMarker"), nullptr);
    // A character on the legacy clip player names only clips its file has.
    if (auto* clips = go->getComponent<Animation>()) {
      // Gathers the four single clips and the whole attack list so one loop can look each up in
      // the player. Characters without an Animation component skip this.
      std::vector<std::string> named = {ai->movingAnimation, ai->walkAnimation, ai->idleAnimation, ai->hurtAnimation};
      named.insert(named.end(), ai->attackAnimation.begin(), ai->attackAnimation.end());
      for (const std::string& clip : named) {
        // An empty name means the character does without that clip, for example one with no hurt
        // animation; only a name with no clip behind it is an error.
        if (clip.empty()) continue;
        EXPECT_NE(clips->state(clip), nullptr) << "clip " << clip;
      }
    }
    engine.destroy(go);
  }
  EXPECT_GE(characters, 8);
}

}  // namespace
}  // namespace sx::test
