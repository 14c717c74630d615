// The enemy AI: noticing, chasing, giving up, attacking, flinching and fleeing.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/StatusC.h"
#include "game/world/ai/AIsetC.h"
#include "game/world/ai/PatrollingAiC.h"

namespace sx::test {
namespace {

// Puts enemies and targets into a real engine over the game's content, steps it in frames of 1/60
// s and checks what the AI has done. The fixture builds the characters and shot templates and
// counts live shots and played sounds. Targets mostly stand along +z, so a distance is simply a z
// value. Most tests first run a little over a second, because a character's first search for a
// target may take that long. Cases that share a scene are set apart along x so that they do not
// notice each other.
constexpr float kFrame = 1.0f / 60.0f;

class Enemy : public ::testing::Test {
protected:
  // The lambda is called on the spot because the engine needs a filled-in config at construction.
  // The real content is used since the tests load its "hit" sound and "soldier" clips.
  Engine engine{[] {
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    return c;
  }()};

  void simulate(double seconds) {
    // Adding 0.5 rounds to the nearest frame: 1.5 s is 90 steps even when the division comes out
    // as 89.999.
    for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) engine.step(kFrame);
  }

  // The tag decides what the creature counts as, so allies and bystanding props are made here too.
  // It has no StatusC.
  GameObject* player(Vector3 at, const std::string& tag = "Player") {
    GameObject* go = engine.createObject("Creature");
    go->tag = tag;
    go->transform()->setPosition(at);
    go->addComponent<CapsuleCollider>();
    return go;
  }

  // An aggressive soldier at the origin facing +z, health 100 of 100.
  AIsetC* enemy(const std::string& name = "Soldier", Vector3 at = {}) {
    GameObject* go = engine.createObject(name);
    go->transform()->setPosition(at);
    auto* s = go->addComponent<StatusC>();
    s->maxHealth = s->health = 100;
    // Shots are expected to carry this number as their attack, which is how a test knows the value
    // came from the shooter's status.
    s->atk = 7;
    go->addComponent<CharacterController>();
    auto* ai = go->addComponent<AIsetC>();
    // Set after the component is added but before any frame runs, so a test can still overrule
    // these fields as long as it does so before its first step.
    ai->isAuto = true;
    ai->Agressive = true;
    return ai;
  }

  int templates_ = 0;

  StatusC* status(AIsetC* ai) { return ai->getComponent<StatusC>(); }

  // A shot template far below the scene: a trigger with a hit volume that stays where it is
  // spawned.
  GameObject* shotTemplate() {
    // Spawned copies are named "Shot(Clone)", and liveShots() relies on that name to leave the
    // templates out.
    GameObject* go = engine.createObject("Shot");
    go->transform()->setPosition({templates_++ * 100.0f, -500, 0});  // apart, so they never touch
    go->addComponent<SphereCollider>()->isTrigger = true;
    go->addComponent<Rigidbody>()->isKinematic = true;
    go->addComponent<BulletStatusC>()->penetrate = true;  // outlives the touch, to be counted
    return go;
  }

  // Counts the shots of one shooter, or of all when `from` is null. A shot already queued for
  // destruction is not counted.
  int liveShots(const AIsetC* from = nullptr) {
    int n = 0;
    for (BulletStatusC* b : engine.findObjectsOfType<BulletStatusC>())
      n += b->gameObject()->name == "Shot(Clone)" && !b->gameObject()->destroyQueued() &&
           (!from || b->shooter.get() == from->gameObject());
    return n;
  }

  Asset<AudioClip> sound(const std::string& name) {
    Asset<AudioClip> a;
    a.name = name;
    std::string err;
    a.ptr = engine.loadAsset<AudioClip>(name, &err);
    EXPECT_TRUE(a.ptr) << err;
    return a;
  }

  // Counts from the start of the recording, so a test with several cases must compare with an
  // earlier count. With no recording the answer is 0.
  int plays(const std::string& clip) {
    auto* rec = AudioSystem::of(engine).recording();
    int n = 0;
    if (rec)
      for (const auto& p : rec->plays) n += p.clip == clip;
    return n;
  }
};

// At 117 a hurt enemy finds its target, since 117 is under 118, but is past the chase limit of
// 100, so it gives up and heals. At 119 it never finds one and keeps its 60 health.
TEST_F(Enemy, NoticesWithinItsRangeAndFartherOnlyOnceHurt) {
  struct Case {
    float away;
    bool hurt;
    AIState after;
    bool healed;  // back at full health
  };
  // Range 15 unhurt; hurt, the search reaches 15 + 100 + 3 and the chase ends at 100 with a heal.
  const Case cases[] = {
      {14, false, AIState::Moving, false}, {16, false, AIState::Idle, false},
      {16, true, AIState::Moving, false},  {99, true, AIState::Moving, false},
      {117, true, AIState::Idle, true},    {119, true, AIState::Idle, false},
  };
  std::vector<std::pair<AIsetC*, GameObject*>> placed;
  float x = 0;
  for (const Case& c : cases) {  // each case far from the others
    placed.push_back({enemy("Soldier", {x, 0, 0}), player({x, 0, c.away})});
    // Set before the first step, so the very first search already uses the longer range.
    if (c.hurt) status(placed.back().first)->health = 60;
    // Must stay well above the 118 a hurt enemy can search, or it could pick a neighbour's target.
    x += 1000;
  }
  simulate(1.5);  // every character searches within its first second, then chases
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    auto [ai, target] = placed[i];
    SCOPED_TRACE(std::to_string(c.away) + (c.hurt ? " hurt" : ""));
    EXPECT_EQ(ai->followState, c.after);
    EXPECT_EQ(status(ai)->health, c.healed ? 100 : (c.hurt ? 60 : 100));
    // Giving up does not clear the target: the enemy at 117 is idle and healed but still holds it.
    EXPECT_EQ(ai->followTarget.get() == target, c.away < 118 && (c.hurt || c.away < 15));
    if (c.after == AIState::Moving) {
      EXPECT_GT(ai->transform()->position().z, 1.0f);  // on its way
    } else {
      EXPECT_NEAR(ai->transform()->position().z, 0.0f, 1e-3f);
    }
  }
}

TEST_F(Enemy, AChaserThatFallsAHundredBehindGivesUpAndHealsFully) {
  GameObject* target = player({0, 0, 10});
  AIsetC* ai = enemy();
  status(ai)->health = 40;
  simulate(1.1);
  ASSERT_EQ(ai->followState, AIState::Moving);
  target->transform()->setPosition({0, 0, 99});
  simulate(0.1);
  EXPECT_EQ(ai->followState, AIState::Moving) << "99 away is still in sight";
  // Measured from where the enemy now stands, as it has been walking. The extra half unit keeps
  // the gap above 100 through the one frame that follows.
  target->transform()->setPosition(ai->transform()->position() + Vector3{0, 0, 100.5f});
  engine.step(kFrame);
  EXPECT_EQ(ai->followState, AIState::Idle);
  EXPECT_EQ(status(ai)->health, 100);
  // The target stays where it is, about 100 away, so this also shows that the healed enemy does
  // not take up the chase again.
  Vector3 at = ai->transform()->position();
  simulate(0.5);
  EXPECT_LT(Vector3::Distance(ai->transform()->position(), at), 1e-3f) << "an idle enemy stands";
}

TEST_F(Enemy, AttacksFromStrikingDistanceArmedAsEnemyAndChainsWhileInReach) {
  GameObject* target = player({0, 0, 1.5f});
  AIsetC* ai = enemy();
  ai->bulletPrefab = shotTemplate();
  simulate(1.5);
  ASSERT_EQ(ai->followState, AIState::Pausing);
  BulletStatusC* shot = nullptr;
  for (BulletStatusC* b : engine.findObjectsOfType<BulletStatusC>())
    if (b->gameObject()->name == "Shot(Clone)") shot = b;
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->shooterTag, "Enemy");
  EXPECT_EQ(shot->shooter.get(), ai->gameObject());
  EXPECT_EQ(shot->playerAttack, 7);
  // 0.3 s cast and 0.5 s recovery: about one more attack every 0.8 s while in reach.
  int before = liveShots();
  // Two periods of 0.8 s fit in here, but only one new shot is demanded, as the count may start
  // anywhere within a period.
  simulate(1.6);
  EXPECT_GE(liveShots() - before, 1);
  // Out of reach after an attack: the chase resumes.
  target->transform()->setPosition({0, 0, 8});
  // Long enough for an attack already under way to finish its 0.8 s before the chase can resume.
  simulate(1.0);
  EXPECT_EQ(ai->followState, AIState::Moving);
}

// Enemies of earlier cases stay in the scene, so shots are counted per shooter and sounds as a
// difference. The shot leaves 0.3 s into the cast, or 18 frames, and the hits land 3, 15 and 6
// frames in.
TEST_F(Enemy, AFlinchBeforeTheShotCancelsItUnlessTheEnemyIsStable) {
  struct Case {
    const char* what;
    bool stable;
    float hitAt;  // seconds into the attack's cast; negative: no hit
    bool shot;
    bool hurtSound;
  };
  const Case cases[] = {
      {"no hit", false, -1, true, false},
      {"hit early in the cast", false, 0.05f, false, true},
      {"hit late in the cast", false, 0.25f, false, true},
      {"stable", true, 0.1f, true, false},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player({x, 0, 1.5f});
    AIsetC* ai = enemy("Soldier", {x, 0, 0});
    x += 50;
    ai->stability = c.stable;
    ai->bulletPrefab = shotTemplate();
    ai->hurtVoice = sound("hit");
    ai->attackDelay = 5;  // one attack only within the test
    ai->lastFindTime = -10;
    int hurtBefore = plays("hit");
    // Wait for the attack to begin, then hit during the cast.
    for (int i = 0; i < 120 && !ai->attacking; ++i) engine.step(kFrame);
    // All later times count from this frame, so the case is worthless if the attack has not begun.
    ASSERT_TRUE(ai->attacking);
    if (c.hitAt >= 0) {
      simulate(c.hitAt);
      ai->gameObject()->sendMessage("Flinch", Value(Vector3{0, 0, -1}));
      // Checked before another step: the message takes effect within the call, not in the next
      // frame.
      EXPECT_EQ(ai->flinch, !c.stable);
      EXPECT_EQ(ai->cancelAttack, !c.stable);
    }
    // 0.4 s into the attack: its own shot is out (at 0.3 s), a next one could not be yet.
    simulate(0.4 - std::max(c.hitAt, 0.0f));
    // Each case has now run 24 frames since the attack began, such as 3 and then 21 for the hit at
    // 0.05 s. The -1 of "no hit" is taken as 0.
    EXPECT_EQ(liveShots(ai), c.shot ? 1 : 0);
    EXPECT_EQ(plays("hit") - hurtBefore, c.hurtSound ? 1 : 0);
  }
}

TEST_F(Enemy, AttackClipsComeFromTheWholeListTheLastOneToo) {
  player({0, 0, 1.5f});
  AIsetC* ai = enemy();
  auto* clips = ai->gameObject()->addComponent<Animation>();
  clips->clips.name = "soldier";
  std::string err;
  clips->clips.ptr = engine.loadAsset<AnimationClipSet>("soldier", &err);
  ASSERT_TRUE(clips->clips.ptr) << err;
  ai->attackAnimation = {"shoot", "shootKneel"};
  ai->attackCast = 0.05f;
  ai->attackDelay = 0.05f;
  // Attacks chain every 0.1 s; each restarts its clip from the beginning.
  int picked[2] = {0, 0};
  const char* names[2] = {"shoot", "shootKneel"};
  // Twenty seconds hold up to about 200 attacks, so if the picks are even, five or fewer of either
  // clip is next to impossible.
  for (int i = 0; i < 60 * 20; ++i) {
    engine.step(kFrame);
    // A clip whose time is at most one frame has just been restarted; the 1.01 allows for
    // rounding. One start could be seen at 0 and again a frame later, so the counts are only held
    // against a low bound.
    for (int k = 0; k < 2; ++k)
      if (AnimationState* st = clips->state(names[k]); st && st->enabled && st->time <= kFrame * 1.01f) ++picked[k];
  }
  EXPECT_GT(picked[0], 5);
  EXPECT_GT(picked[1], 5) << "the last clip of the list is picked too";
}

TEST_F(Enemy, ASkillCastsWithinItsDistancesOnItsOwnTimingArmedAsEnemy) {
  struct Case {
    const char* what;
    float away;
    bool silenced;
    bool casts;
  };
  const Case cases[] = {{"in range", 6, false, true}, {"too near", 1, false, false}, {"too far", 12, false, false},
                        {"silenced", 6, true, false}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* target = player({x, 0, c.away});
    AIsetC* ai = enemy("Caster", {x, 0, 0});
    x += 100;
    // Given by hand, so the case need not wait for a search.
    ai->followTarget = target;
    ai->approachDistance = 0.1f;  // no attack of its own in the way
    // Standing still keeps the distance at the case's value for the whole cast.
    ai->speed = 0;
    ai->attackCast = 0.2f;
    ai->attackDelay = 0.1f;
    status(ai)->silence = c.silenced;
    // Differs from the plain attack of 7, so the shot shows which of the two it was given.
    status(ai)->matk = 11;
    engine.step(kFrame);
    GameObject* skill = shotTemplate();
    skill->getComponent<BulletStatusC>()->AttackType = AtkType::Magic;
    // The distances are the last two values, 2 and 10: 6 lies between them, 1 and 12 do not. Had
    // the 10 s cast and delay applied, no shot would be out after 0.3 s.
    ai->ActivateSkill(skill, 10, 10, "cast", 2, 10);  // its own cast and delay apply, not these
    EXPECT_EQ(ai->castSkill, c.casts);
    simulate(0.3);
    EXPECT_EQ(liveShots(ai), c.casts ? 1 : 0);
    simulate(0.1);
    EXPECT_FALSE(ai->castSkill);
    EXPECT_FALSE(ai->freeze);
    // Casters from earlier cases may still have shots in the scene, hence the filter by shooter.
    if (c.casts)
      for (BulletStatusC* b : engine.findObjectsOfType<BulletStatusC>())
        if (b->shooter.get() == ai->gameObject()) {
          EXPECT_EQ(b->shooterTag, "Enemy");
          EXPECT_EQ(b->playerAttack, 11) << "a magic volume takes the magic attack";
        }
  }
}

TEST_F(Enemy, ANonAggressiveCharacterFleesWithinTwentyAndCalmsBeyondThirty) {
  GameObject* target = player({0, 0, 50});
  AIsetC* ai = enemy("Walker");
  ai->Agressive = false;
  auto* mover = ai->gameObject()->addComponent<PatrollingAiC>();
  ai->movingAnimation = "Run";
  struct Step {
    float away;
    bool run;
  };
  // The order matters, because between 20 and 30 the character keeps doing what it did: at 25 it
  // still runs after 19, but stays calm after 30.5.
  const Step steps[] = {{50, false}, {19, true}, {25, true}, {29.9f, true}, {30.5f, false}, {25, false}, {19.5f, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.away);
    // Placed relative to the character, which may have moved in the step before. The tolerance of
    // 0.05 below covers its movement within this one frame.
    target->transform()->setPosition(ai->transform()->position() + Vector3{0, 0, s.away});
    engine.step(kFrame);
    EXPECT_EQ(mover->Run, s.run);
    EXPECT_NEAR(ai->distance1, s.away, 0.05f);
    EXPECT_EQ(ai->detectRange, 0);
    EXPECT_FALSE(ai->followTarget) << "a bystander never looks for targets";
  }
  // The first flee frame turned it and set it running.
  EXPECT_EQ(mover->state, 1);
  EXPECT_EQ(mover->i, 1);
  EXPECT_FLOAT_EQ(mover->speed, mover->runSpeed);
  EXPECT_EQ(mover->idleDuration, 0);
}

TEST_F(Enemy, AHitPausesTheFleeAndItResumesAfterwards) {
  player({0, 0, 5});
  AIsetC* ai = enemy("Walker");
  ai->Agressive = false;
  auto* mover = ai->gameObject()->addComponent<PatrollingAiC>();
  // The hit sets this to 0 for the pause and the mover must get the same 3 back afterwards.
  mover->moveDuration = 3;
  engine.step(kFrame);
  ASSERT_TRUE(mover->Run);
  ai->Flinch({});
  EXPECT_FALSE(mover->Run);
  EXPECT_EQ(mover->idleDuration, 2);
  EXPECT_EQ(mover->moveDuration, 0);
  simulate(1.0);
  EXPECT_EQ(mover->moveDuration, 0) << "still paused";
  // Brings the time since the hit to 1.8 s, so the pause must end between 1 and 1.8 s after it.
  simulate(0.8);
  EXPECT_TRUE(mover->Run);
  EXPECT_EQ(mover->moveDuration, 3);
  EXPECT_EQ(mover->idleDuration, 0);
}

TEST_F(Enemy, AnEnemyThatIsNotAutoWaitsUntilSwitchedOn) {
  player({0, 0, 5});
  AIsetC* ai = enemy();
  ai->isAuto = false;
  simulate(2);
  EXPECT_FALSE(ai->enabled());
  EXPECT_FALSE(ai->followTarget);
  EXPECT_NEAR(ai->transform()->position().z, 0.0f, 1e-3f);
  EXPECT_EQ(ai->gameObject()->tag, "Enemy") << "it is still an enemy while waiting";
  // isAuto is still false here: enabling the component is enough to start it.
  ai->setEnabled(true);
  simulate(1.5);
  EXPECT_EQ(ai->followState, AIState::Pausing) << "switched on, it chases and reaches the target";
  EXPECT_GT(ai->transform()->position().z, 2.0f);
}

TEST_F(Enemy, TheGlobalFreezeStopsTheChase) {
  player({0, 0, 10});
  AIsetC* ai = enemy();
  simulate(1.1);
  ASSERT_EQ(ai->followState, AIState::Moving);
  GlobalConditionC::freezeAll = true;
  float z = ai->transform()->position().z;
  simulate(0.5);
  // The flag is static and outlives this engine, so it is reset before the checks. The ASSERT
  // above comes before it is set, so an early return cannot leave later tests frozen.
  GlobalConditionC::freezeAll = false;
  EXPECT_EQ(ai->followState, AIState::Idle);
  EXPECT_NEAR(ai->transform()->position().z, z, 1e-3f);
}

TEST_F(Enemy, AlliesAreTargetsTooAndTheNearestWins) {
  player({0, 0, 12});
  GameObject* ally = player({0, 0, 6}, "Ally");
  // The nearest of the three, and well within range, but its tag makes it no target. The ally at 6
  // then wins over the player at 12.
  player({0, 0, 3}, "Props");
  AIsetC* ai = enemy();
  simulate(1.1);
  EXPECT_EQ(ai->followTarget.get(), ally);
}

TEST_F(Enemy, AChasingEnemyKilledTwiceInOneFrameDiesOnce) {
  // A chaser that walks into the creature can be flattened and bitten in the same frame.
  AIsetC* ai = enemy();
  GameObject* body = engine.createObject("Body");
  body->transform()->setPosition({0, -500, 0});
  // The template lies far below, and each death is expected to spawn a "Body(Clone)" from it, so
  // counting the clones counts the deaths.
  status(ai)->deathBody = body;
  engine.step(kFrame);
  status(ai)->Death();
  // Either call alone would kill: 1000 damage far exceeds the 100 health. No step runs between
  // them, so the second reaches an enemy that has died but has not yet had a frame to be removed.
  status(ai)->OnDamage(1000, 0);
  engine.step(kFrame);
  EXPECT_EQ(engine.log().count("enemy Dead"), 1);
  int bodies = 0;
  for (GameObject* r : engine.rootObjects()) bodies += r->name == "Body(Clone)";
  EXPECT_EQ(bodies, 1);
}

}  // namespace
}  // namespace sx::test
