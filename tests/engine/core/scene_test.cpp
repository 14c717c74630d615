/*
 * Changes scenes in a running engine and checks what is replaced, what survives and what a failed
 * load leaves behind. Each test starts in "First", loaded at once by loadSceneNow(), while
 * loadScene() only files a request that the next step() carries out. Objects found by name and
 * Probe entries in the journal show which scene is present and how often it was loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/SceneLoader.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

class Scenes : public ::testing::Test {
protected:
  void SetUp() override {
    // The journal is shared between tests, so it is emptied before the load whose calls are
    // counted.
    journal().clear();
    std::string err;
    ASSERT_TRUE(engine.loadSceneNow("First", &err)) << err;
  }
  int count(const std::string& entry) { return int(std::count(journal().begin(), journal().end(), entry)); }
  Engine engine{configFor("core")};
};

TEST_F(Scenes, TheLastRequestOfAFrameWins) {
  EXPECT_EQ(engine.activeSceneName(), "First");
  EXPECT_EQ(engine.activeSceneIndex(), 0);
  // A handle, not a pointer, so that it can be asked after the load whether the object is gone.
  Ref<GameObject> first = engine.find("FirstThing");
  engine.loadScene("Second");
  // The number is a build position: 0 is "First", the scene already active, and it too is
  // overridden by the request after it.
  engine.loadScene(0);
  engine.loadScene("Second");
  EXPECT_EQ(engine.activeSceneName(), "First") << "loads wait for the end of the frame";
  engine.step(frame);
  EXPECT_EQ(engine.activeSceneName(), "Second");
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  EXPECT_FALSE(first);
  EXPECT_EQ(count("second.Awake"), 1) << "one load, not three";
  EXPECT_EQ(count("first.OnDestroy"), 1);
}

TEST_F(Scenes, ARequestOutsideTheBuildIsLoggedAndChangesNothing) {
  engine.loadScene("Nowhere");
  engine.loadScene(7);
  engine.step(frame);
  EXPECT_EQ(engine.activeSceneName(), "First");
  EXPECT_TRUE(engine.log().contains("Scene 'Nowhere' couldn't be loaded"));
  EXPECT_TRUE(engine.log().contains("build position 7"));
  EXPECT_NE(engine.find("FirstThing"), nullptr);
}

TEST_F(Scenes, ObjectsMarkedToSurviveStayWithTheirChildren) {
  GameObject* keep = engine.createObject("Keeper");
  // Only the parent is marked below; the child has to survive through it.
  engine.createObject("Child", keep->transform());
  engine.dontDestroyOnLoad(keep);
  engine.loadScene("Second");
  engine.step(frame);
  EXPECT_NE(engine.find("Keeper/Child"), nullptr);
  EXPECT_EQ(engine.find("FirstThing"), nullptr);
}

TEST_F(Scenes, ABrokenSceneFailsWholeAndTheCurrentOneStays) {
  engine.loadScene("Broken");
  engine.step(frame);
  EXPECT_EQ(engine.activeSceneName(), "First");
  EXPECT_NE(engine.find("FirstThing"), nullptr);
  // Absent although the error is in objects[1], the second entry: objects are not kept up to the
  // point of failure.
  EXPECT_EQ(engine.find("Half"), nullptr);
  EXPECT_EQ(engine.fatalError(), "scenes/Broken.json: objects[1].components[0].label: expected a string, got an integer");
}

TEST_F(Scenes, TheDumpListsObjectsAndDeclaredFields) {
  Json d = dumpScene(engine);
  EXPECT_EQ(d["scene"], "First");
  // Checked first because the lines below index into element 0.
  ASSERT_EQ(d["objects"].size(), 1u);
  EXPECT_EQ(d["objects"][0]["path"], "FirstThing");
  EXPECT_EQ(d["objects"][0]["components"][0]["type"], "Probe");
  EXPECT_EQ(d["objects"][0]["components"][0]["label"], "first");
}

}  // namespace
}  // namespace sx::test
