// Event subscriptions a component keeps while it is enabled.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "support/Probe.h"

namespace sx::test {
namespace {

// An outside event with add and remove, as an SDK has.
struct Bell {
  // Handlers are keyed by token rather than by position, so removing one leaves the tokens of the
  // others valid.
  std::map<int, std::function<void()>> handlers;
  int next = 1;
  Subscription subscribe(std::function<void()> h) {
    int token = next++;
    handlers[token] = std::move(h);
    // The returned subscription holds a raw pointer to this Bell, so the Bell must stay in place
    // and outlive it.
    return Subscription([this, token] { handlers.erase(token); });
  }
  void ring() {
    // Ringing walks a copy, so a handler may subscribe or unsubscribe without breaking the loop.
    // The count check below skips a handler that an earlier one removed during the same ring, and
    // one added meanwhile waits for the next ring.
    auto copy = handlers;
    for (auto& [token, h] : copy)
      if (handlers.count(token)) h();
  }
};

// Counts into `heard`, which outlives the listener.
class Listener : public Behaviour {
public:
  // Static because addComponent<Listener>() is given no arguments. Both pointers must be set
  // before a listener is enabled, as OnEnable dereferences `bell`.
  static inline Bell* bell = nullptr;
  static inline int* heard = nullptr;
  static void describe(Describe<Listener>&) {}
  void OnEnable() override {
    keepWhileEnabled(bell->subscribe([] { ++*heard; }));
  }
};
SX_COMPONENT(Listener);

class Subscriptions : public ::testing::Test {
protected:
  void SetUp() override {
    Listener::bell = &bell;
    Listener::heard = &heard;
  }
  void TearDown() override {
    // The engine goes before the pointers are cleared and while `bell` still exists, because
    // ending the listeners' subscriptions erases from its map.
    engine.reset();
    Listener::bell = nullptr;
    Listener::heard = nullptr;
  }
  Bell bell;  // declared first: outlives the engine
  int heard = 0;
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(configFor("core"));
};

TEST_F(Subscriptions, AListenerThatIsOffHearsNothingAndListensOnceWhenBackOn) {
  struct Case {
    const char* what;
    std::function<void(GameObject* parent, GameObject* go, Listener* l)> off, on;  // on null: gone for good
  };
  const Case cases[] = {
      {"component disabled", [](GameObject*, GameObject*, Listener* l) { l->setEnabled(false); },
       [](GameObject*, GameObject*, Listener* l) { l->setEnabled(true); }},
      {"object deactivated", [](GameObject*, GameObject* go, Listener*) { go->setActive(false); },
       [](GameObject*, GameObject* go, Listener*) { go->setActive(true); }},
      {"parent deactivated", [](GameObject* p, GameObject*, Listener*) { p->setActive(false); },
       [](GameObject* p, GameObject*, Listener*) { p->setActive(true); }},
      {"component destroyed", [](GameObject*, GameObject* go, Listener* l) { go->engine().destroy(l); }, nullptr},
      {"object destroyed", [](GameObject*, GameObject* go, Listener*) { go->engine().destroy(go); }, nullptr},
      {"parent destroyed", [](GameObject* p, GameObject*, Listener*) { p->engine().destroy(p); }, nullptr},
  };
  // The cases share one engine and one bell, so each must leave the handler map empty or the next
  // case would count extra calls.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    heard = 0;
    GameObject* parent = engine->createObject("parent");
    GameObject* go = engine->createObject("listener", parent->transform());
    auto* l = go->addComponent<Listener>();
    engine->step(frame);
    bell.ring();
    ASSERT_EQ(heard, 1) << "listening while enabled";

    c.off(parent, go, l);
    engine->step(frame);
    bell.ring();
    EXPECT_EQ(heard, 1) << "nothing is called once off";
    EXPECT_TRUE(bell.handlers.empty()) << "the handler was removed, not only muted";

    if (c.on) {
      c.on(parent, go, l);
      engine->step(frame);
      bell.ring();
      EXPECT_EQ(heard, 2) << "back on: listening again, once";
      EXPECT_EQ(bell.handlers.size(), 1u);
      // A case that was switched back on still has a live listener, which is destroyed here so
      // that the closing check holds.
      engine->destroy(parent);
      engine->step(frame);
    }
    ASSERT_TRUE(bell.handlers.empty());
  }
}

TEST_F(Subscriptions, OneKeptWhileTheComponentIsOffEndsAtOnce) {
  GameObject* go = engine->createObject("listener");
  auto* l = go->addComponent<Listener>();
  l->setEnabled(false);
  ASSERT_TRUE(bell.handlers.empty());
  // The argument adds a handler first, then the disabled component ends the subscription inside
  // the call: the map goes from 0 to 1 and back to 0 without a step.
  l->keepWhileEnabled(bell.subscribe([this] { ++heard; }));
  EXPECT_TRUE(bell.handlers.empty());
  bell.ring();
  EXPECT_EQ(heard, 0);
}

TEST_F(Subscriptions, TheEngineGoingEndsEverySubscriptionItsComponentsKept) {
  for (int i = 0; i < 3; ++i) engine->createObject("listener")->addComponent<Listener>();
  // No step is needed before this check, since enabling has subscribed by the time addComponent
  // returns.
  ASSERT_EQ(bell.handlers.size(), 3u);
  engine.reset();
  EXPECT_TRUE(bell.handlers.empty());
  bell.ring();
  EXPECT_EQ(heard, 0);
}

TEST(Subscription, EndsOnceWhicheverWayItGoes) {
  int ended = 0;
  auto counting = [&ended] { return Subscription([&ended] { ++ended; }); };
  {
    Subscription s = counting();
    EXPECT_TRUE(s.active());
    s.reset();
    EXPECT_FALSE(s.active());
    s.reset();
  }
  EXPECT_EQ(ended, 1) << "reset, then nothing at the end of scope";

  ended = 0;
  {
    Subscription a = counting();
    Subscription b = std::move(a);
    EXPECT_FALSE(a.active());
    EXPECT_EQ(ended, 0) << "a move is not an end";
    // The first subscription ends on assignment (1) and its replacement at the end of the scope
    // (2). The moved-from `a` adds nothing.
    b = counting();
    EXPECT_EQ(ended, 1) << "replaced: the old one ends";
  }
  EXPECT_EQ(ended, 2);
}

}  // namespace
}  // namespace sx::test
