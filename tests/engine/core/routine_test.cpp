/*
 * Starts coroutines on a component and steps the engine frame by frame to see when they resume,
 * what stops them and what they leave in the scheduler. The routines report progress through
 * Runner::stage, which the tests read between steps. Starting a routine runs it up to its first
 * wait at once; later parts run only inside step() or simulate(). Durations are therefore chosen
 * to fall clearly before or after a wait's end, with a frame or so to spare.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/Probe.h"

namespace sx::test {
namespace {

// Runs a routine built by the test and counts how far it got.
class Runner : public Behaviour {
public:
  static void describe(Describe<Runner>& d) { d.SX_OP(Typed); }
  int stage = 0;
  bool flag = false;
  Routine Typed() {
    stage = 1;
    co_await nextFrame();
    stage = 2;
  }
};
SX_COMPONENT(Runner);

struct WaitCase {
  const char* name;
  std::function<Routine(Runner&)> body;
  double resumesAfter;  // seconds of 1/60 frames at time scale 1
};

// The awaiter is taken by value so that it lives in the coroutine's own frame for as long as the
// wait lasts. The Runner is only referred to and must outlive the routine.
Routine waitFor(Runner& r, WaitAwaiter w) {
  co_await w;
  r.stage = 1;
}

class Routines : public ::testing::Test {
protected:
  Engine engine{configFor("core")};
  // Relies on being declared after engine, since members are initialised in that order.
  Runner* runner = engine.createObject("r")->addComponent<Runner>();
};

TEST_F(Routines, EachWaitResumesAtItsPoint) {
  const WaitCase cases[] = {
      {"seconds", [](Runner& r) { return waitFor(r, seconds(0.5)); }, 0.5},
      {"unscaled", [](Runner& r) { return waitFor(r, unscaledSeconds(0.25)); }, 0.25},
      {"next frame", [](Runner& r) { return waitFor(r, nextFrame()); }, 1 / 60.0},
      {"fixed step", [](Runner& r) { return waitFor(r, fixedStep()); }, 0.02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runner->stage = 0;
    runner->startRoutine(c.body(*runner));
    int frames = 0;
    // The limit turns a wait that never ends into a failed check instead of a hanging test.
    while (runner->stage == 0 && frames < 1000) {
      engine.step(frame);
      ++frames;
    }
    // Resuming can only be seen at whole frames, hence a tolerance of one frame. A fixed step of
    // 0.02 s is 1.2 frames, so both one frame (0.017 s) and two (0.033 s) pass.
    EXPECT_NEAR(frames * frame, c.resumesAfter, frame + 1e-6);
  }
}

TEST_F(Routines, EndOfFrameRunsAfterTheGuiOfThatFrame) {
  std::vector<std::string> order;
  struct Gui : Behaviour {
    static void describe(Describe<Gui>&) {}
    std::vector<std::string>* order = nullptr;
    void OnGUI() override { order->push_back("gui"); }
  };
  engine.createObject("g")->addComponent<Gui>()->order = &order;
  // The vector comes in as a parameter, not a capture, because parameters are kept in the
  // coroutine's frame while captures stay in the lambda object.
  auto body = [](std::vector<std::string>* o) -> Routine {
    co_await endOfFrame();
    o->push_back("end");
  };
  engine.step(frame);  // Gui starts
  order.clear();
  runner->startRoutine(body(&order));
  engine.step(frame);
  EXPECT_EQ(order, (std::vector<std::string>{"gui", "end"}));
}

TEST_F(Routines, TimeScaleZeroFreezesScaledWaitsAndFixedSteps) {
  engine.time().setTimeScale(0);
  runner->startRoutine(waitFor(*runner, seconds(0.1)));  // started while frozen
  auto* other = engine.createObject("o")->addComponent<Runner>();
  other->startRoutine(waitFor(*other, fixedStep()));
  auto* clock = engine.createObject("u")->addComponent<Runner>();
  clock->startRoutine(waitFor(*clock, unscaledSeconds(0.1)));
  simulate(engine, 1.0);
  EXPECT_EQ(runner->stage, 0);
  EXPECT_EQ(other->stage, 0);
  EXPECT_EQ(clock->stage, 1) << "unscaled waits run on";
  engine.time().setTimeScale(1);
  // 0.05 s covers a fixed step of 0.02 s but not the scaled wait of 0.1 s. With the 0.06 s below
  // it makes 0.11 s, just past it.
  simulate(engine, 0.05);
  EXPECT_EQ(runner->stage, 0) << "0.1 s of scaled time still to go";
  EXPECT_EQ(other->stage, 1);
  simulate(engine, 0.06);
  EXPECT_EQ(runner->stage, 1);
}

TEST_F(Routines, ConditionsChildrenAndOtherRoutines) {
  auto child = [](Runner& r) -> Routine {
    co_await seconds(0.1);
    r.stage += 10;
  };
  // The captured child is reached through this lambda object even after a suspension, so parent
  // must stay in scope until the routine is finished.
  auto parent = [child](Runner& r) -> Routine {
    co_await until([&r] { return r.flag; });
    r.stage = 1;
    co_await child(r);
    r.stage += 100;
  };
  runner->startRoutine(parent(*runner));
  simulate(engine, 0.5);
  EXPECT_EQ(runner->stage, 0);
  runner->flag = true;
  engine.step(frame);
  EXPECT_EQ(runner->stage, 1);
  simulate(engine, 0.12);
  // 1 from the parent, 10 from the child and 100 from the parent again. Any part missing or run
  // twice would give another sum.
  EXPECT_EQ(runner->stage, 111) << "the parent resumes right after its child";

  auto* waiter = engine.createObject("w")->addComponent<Runner>();
  RoutineHandle h = runner->startRoutine(waitFor(*runner, seconds(0.2)));
  auto waitOther = [](Runner& w, RoutineHandle other) -> Routine {
    co_await routineDone(other);
    w.stage = 7;
  };
  waiter->startRoutine(waitOther(*waiter, h));
  // 0.1 s leaves the 0.2 s routine running, so the one waiting on it must not move; 0.15 s more
  // makes 0.25 s and releases it.
  simulate(engine, 0.1);
  EXPECT_EQ(waiter->stage, 0);
  simulate(engine, 0.15);
  EXPECT_EQ(waiter->stage, 7);
}

TEST_F(Routines, StopWithTheirObjectButNotWithTheirComponent) {
  runner->startRoutine(waitFor(*runner, seconds(0.1)));
  runner->setEnabled(false);
  simulate(engine, 0.2);
  EXPECT_EQ(runner->stage, 1) << "a disabled component's routine goes on";

  runner->stage = 0;
  runner->startRoutine(waitFor(*runner, seconds(0.1)));
  runner->gameObject()->setActive(false);
  // Switched back on within the same frame, so the check shows that deactivation ends the routine
  // for good and does not merely pause it.
  runner->gameObject()->setActive(true);
  simulate(engine, 0.2);
  EXPECT_EQ(runner->stage, 0) << "deactivation stopped it";

  runner->startRoutine(waitFor(*runner, seconds(0.1)));
  // A count of one also shows that the finished and the stopped routine above have left the
  // scheduler.
  EXPECT_EQ(engine.scheduler().count(), 1u);
  engine.destroy(runner->gameObject());
  engine.step(frame);
  EXPECT_EQ(engine.scheduler().count(), 0u);
}

TEST_F(Routines, ARoutineCanStopItself) {
  auto self = [](Runner& r) -> Routine {
    r.stage = 1;
    // The routine is running while it is stopped, so its code goes on to the next co_await; it is
    // just not resumed from there, and stage stays at 1.
    r.stopAllRoutines();
    co_await nextFrame();
    r.stage = 2;
  };
  runner->startRoutine(self(*runner));
  simulate(engine, 0.1);
  EXPECT_EQ(runner->stage, 1);
  EXPECT_EQ(engine.scheduler().count(), 0u);
}

TEST_F(Routines, AnOperationReturningARoutineStartsItByName) {
  EXPECT_EQ(runner->call("Typed"), CallResult::Done);
  // No step has run yet: the call itself carries the body to its first wait.
  EXPECT_EQ(runner->stage, 1);
  engine.step(frame);
  EXPECT_EQ(runner->stage, 2);
}

TEST_F(Routines, AnExceptionStopsOnlyThatRoutine) {
  auto bad = [](Runner&) -> Routine {
    co_await nextFrame();
    throw std::runtime_error("boom");
  };
  runner->startRoutine(bad(*runner));
  // Due after the other routine has thrown, so reaching stage 1 shows that the scheduler went on.
  runner->startRoutine(waitFor(*runner, seconds(0.1)));
  simulate(engine, 0.2);
  EXPECT_TRUE(engine.log().contains("boom"));
  EXPECT_EQ(runner->stage, 1);
}

}  // namespace
}  // namespace sx::test
