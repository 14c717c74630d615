// Where the attack point faces: the camera rig's aim in the normal mode; in the raycast mode
// the point the view's centre hits, when that is something to attack.
#include <gtest/gtest.h>

#include "CombatHarness.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/ARPGcameraC.h"
#include "game/combat/AttackTriggerC.h"

namespace sx::test {
namespace {

// Runs an attack controller against a camera rig, once per combination of aiming mode and tagged
// box, and compares the attack point's final rotation with one of three outcomes: toward the hit,
// equal to the rig's aim, or untouched. Every case builds its own engine and physics world, so
// nothing carries over between them.
float angleBetween(Quaternion a, Quaternion b) { return Quaternion::Angle(a, b); }

TEST(AttackAim, TheAttackPointFacesWhatTheCameraCentreHits) {
  enum class Faces { HitPoint, Aim, Unchanged };
  // What stands between the camera and the box: the creature's own body or its pup, both of
  // which the camera looks over.
  enum class Between { Nothing, OwnBody, Pup };
  struct Case {
    const char* why;
    AimType mode;
    const char* boxTag;  // null: nothing in view
    Faces faces;
    Between between = Between::Nothing;
  };
  const Case cases[] = {
      {"raycast over the creature's own body finds the enemy behind it", AimType::Raycast, "Enemy", Faces::HitPoint,
       Between::OwnBody},
      {"raycast over the creature's pup finds the enemy behind it", AimType::Raycast, "Enemy", Faces::HitPoint,
       Between::Pup},
      {"raycast over its own body with nothing behind faces the aim", AimType::Raycast, nullptr, Faces::Aim,
       Between::OwnBody},
      {"raycast on an enemy", AimType::Raycast, "Enemy", Faces::HitPoint},
      {"raycast on a vehicle", AimType::Raycast, "Vehicle", Faces::HitPoint},
      {"raycast on a building", AimType::Raycast, "Building", Faces::HitPoint},
      {"raycast on a prop", AimType::Raycast, "Props", Faces::HitPoint},
      {"raycast on a plain wall", AimType::Raycast, "Untagged", Faces::Unchanged},
      {"raycast on nothing", AimType::Raycast, nullptr, Faces::Aim},
      {"normal mode ignores what is in view", AimType::Normal, "Enemy", Faces::Aim},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Engine engine;
    engine.physics();
    GameObject* rigObject = engine.createObject("Rig");
    rigObject->addComponent<Camera>();
    auto* rig = rigObject->addComponent<ARPGcameraC>();
    if (c.boxTag) {
      GameObject* box = engine.createObject("Box");
      box->tag = c.boxTag;
      box->transform()->setPosition({0, 1.2f, 12});
      box->addComponent<BoxCollider>()->size = {4, 4, 2};
    }
    GameObject* rex = engine.createObject("Rex");
    rex->setActive(false);
    rex->addComponent<StatusC>();
    GameObject* point = engine.createObject("AttackPoint", rex->transform());
    point->transform()->setLocalPosition({0, 1, 1.5f});
    const Quaternion start = Quaternion::Euler(0, 90, 0);
    point->transform()->setRotation(start);
    // Halfway to the box, right in the ray's way.
    auto blocker = [&](const char* name, Transform* parent) {
      GameObject* go = engine.createObject(name, parent);
      go->transform()->setPosition({0, 1.2f, 6});
      go->addComponent<BoxCollider>()->size = {2, 2, 2};
      return go;
    };
    GameObject* pup = nullptr;
    if (c.between == Between::OwnBody) blocker("Body", rex->transform());
    if (c.between == Between::Pup) pup = blocker("Pup", nullptr);
    auto* attacks = rex->addComponent<AttackTriggerC>();
    attacks->pet = pup;
    attacks->aimingType = c.mode;
    attacks->attackPoint = point->transform();
    attacks->Maincam = rigObject->transform();
    rex->setActive(true);
    EXPECT_EQ(rig->lockOn, c.mode == AimType::Raycast);
    simulate(engine, 0.1);

    Quaternion got = point->transform()->rotation();
    switch (c.faces) {
      case Faces::HitPoint: {
        Vector3 hit{0, 1.2f, 11};  // the near face of the box, straight ahead of the camera
        Vector3 want = (hit - point->transform()->position()).normalized();
        EXPECT_NEAR(Vector3::Angle(point->transform()->forward(), want), 0, 1.0f);
        break;
      }
      case Faces::Aim: EXPECT_NEAR(angleBetween(got, rig->aim), 0, 0.1f); break;
      case Faces::Unchanged: EXPECT_NEAR(angleBetween(got, start), 0, 0.1f); break;
    }
  }
}

}  // namespace
}  // namespace sx::test
