/*
 * Calls component methods by their names in text and checks what arrives, either at once through
 * messages or later through delayed and repeating calls that run while the engine is stepped.
 * Receiver registers its callable operations in describe, and the string given to sendMessage,
 * broadcastMessage or invoke is looked up among them. Each test gets a new engine with one object,
 * "target", adds the components it needs, and then reads the receiver's counters or the engine's
 * log.
 */
#include <gtest/gtest.h>

#include "support/Probe.h"

namespace sx::test {
namespace {

class Receiver : public Behaviour {
public:
  static void describe(Describe<Receiver>& d) {
    d.SX_OP(Flinch).SX_OP(Tick).SX_OP(Count);
  }
  Vector3 lastDir;
  int flinches = 0, ticks = 0, counted = 0;
  int* tickSink = nullptr;  // counts ticks where the receiver's own memory cannot be read
  void Flinch(Vector3 dir) {
    lastDir = dir;
    ++flinches;
  }
  void Tick() {
    ++ticks;
    if (tickSink) ++*tickSink;
  }
  void Count(int n) { counted += n; }
};
SX_COMPONENT(Receiver);

class Deaf : public Behaviour {
public:
  static void describe(Describe<Deaf>&) {}
};
SX_COMPONENT(Deaf);

class Calls : public ::testing::Test {
protected:
  Engine engine{configFor("core")};
  GameObject* go = engine.createObject("target");
};

TEST_F(Calls, MessagesReachEveryReceiverAndNeedNone) {
  auto* a = go->addComponent<Receiver>();
  go->addComponent<Deaf>();
  auto* b = go->addComponent<Receiver>();
  // The result counts the components that took the message: a and b do, while Deaf declares no
  // operation and adds nothing.
  EXPECT_EQ(go->sendMessage("Flinch", Vector3{1, 0, 0}), 2);
  EXPECT_EQ(a->lastDir, (Vector3{1, 0, 0}));
  EXPECT_EQ(b->flinches, 1);
  EXPECT_EQ(go->sendMessage("NobodyHasThis"), 0);
  EXPECT_EQ(engine.createObject("empty")->sendMessage("Flinch", Vector3{}), 0);
  EXPECT_EQ(engine.log().lines().size(), 0u) << "a missing receiver is not an error";
}

TEST_F(Calls, AMessageWithTheWrongArgumentIsLogged) {
  auto* r = go->addComponent<Receiver>();
  // Text is not converted to the int that Count takes, so the method does not run and the log
  // names component and operation.
  go->sendMessage("Count", std::string("three"));
  EXPECT_EQ(r->counted, 0);
  EXPECT_TRUE(engine.log().contains("Receiver.Count"));
  go->sendMessage("Count", 3);
  EXPECT_EQ(r->counted, 3);
}

TEST_F(Calls, BroadcastReachesChildren) {
  go->addComponent<Receiver>();
  GameObject* kid = engine.createObject("kid", go->transform());
  auto* k = kid->addComponent<Receiver>();
  EXPECT_EQ(go->broadcastMessage("Tick"), 2);
  EXPECT_EQ(k->ticks, 1);
}

TEST_F(Calls, DelayedAndRepeatingCallsAndTheirCancellation) {
  auto* r = go->addComponent<Receiver>();
  r->invoke("Tick", 0.5f);
  EXPECT_TRUE(r->isInvoking("Tick"));
  simulate(engine, 0.49);
  EXPECT_EQ(r->ticks, 0);
  // About 0.54 s have now passed, beyond the due time of 0.5 s. A single call is dropped once
  // made, so isInvoking turns false.
  simulate(engine, 0.05);
  EXPECT_EQ(r->ticks, 1);
  EXPECT_FALSE(r->isInvoking("Tick"));

  r->ticks = 0;
  r->invokeRepeating("Tick", 1.0f, 0.5f);
  simulate(engine, 2.01);  // at 1.0, 1.5 and 2.0
  EXPECT_EQ(r->ticks, 3);
  r->cancelInvoke("Tick");
  simulate(engine, 2.0);
  EXPECT_EQ(r->ticks, 3);

  r->invoke("Tick", 0.1f);
  r->invokeRepeating("Tick", 0.1f, 0.1f);
  // Without a name, both the single and the repeating call go, so ticks stays at 3.
  r->cancelInvoke();
  simulate(engine, 1.0);
  EXPECT_EQ(r->ticks, 3);
}

TEST_F(Calls, DelayedCallsFollowScaledTimeAndDieWithTheObject) {
  auto* r = go->addComponent<Receiver>();
  r->invoke("Tick", 0.2f);
  engine.time().setTimeScale(0);
  // At scale 0 this second brings the call no nearer: its whole 0.2 s is still to run when the
  // scale returns to 1.
  simulate(engine, 1.0);
  EXPECT_EQ(r->ticks, 0);
  engine.time().setTimeScale(1);
  simulate(engine, 0.25);
  EXPECT_EQ(r->ticks, 1);

  int calls = 0;  // outlives the receiver
  r->tickSink = &calls;
  r->invokeRepeating("Tick", 0.1f, 0.1f);
  simulate(engine, 0.15);  // one call, at 0.1
  ASSERT_EQ(calls, 1);
  engine.destroy(go);  // gone at the end of this frame, before the call due at 0.2
  simulate(engine, 1.0);
  EXPECT_EQ(calls, 1) << "no call on a destroyed object";
  EXPECT_FALSE(engine.log().contains("failed"));
}

TEST_F(Calls, InvokingAnUndeclaredOperationIsLogged) {
  auto* r = go->addComponent<Receiver>();
  r->invoke("Missing", 0.1f);
  // The message is there without a step in between, so the name is checked when the call is
  // requested, not when it falls due.
  EXPECT_TRUE(engine.log().contains("no operation Missing"));
}

}  // namespace
}  // namespace sx::test
