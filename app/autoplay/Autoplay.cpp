#include "app/autoplay/Autoplay.h"

#include <string>

#include "app/autoplay/DestroyGoal.h"
#include "app/autoplay/KillGoal.h"
#include "app/autoplay/ScoreGoal.h"
#include "app/autoplay/Sight.h"
#include "app/autoplay/SuperGoal.h"
#include "app/autoplay/Survival.h"
#include "engine/core/Engine.h"
#include "engine/render/WidgetInput.h"

namespace sx {

Autoplay::Autoplay(Engine& engine, uint64_t seed) : engine_(engine), random_(seed), sight_(engine, nullptr) {
  goals_.push_back(std::make_unique<Survival>(random_));  // first: staying alive comes before the quest
  // Before the kills: it acts only on an objective that names vehicles or buildings, while
  // passers-by that could be bitten are about on every street.
  goals_.push_back(std::make_unique<DestroyGoal>(random_));
  goals_.push_back(std::make_unique<SuperGoal>(engine_));
  goals_.push_back(std::make_unique<KillGoal>(random_));
  goals_.push_back(std::make_unique<ScoreGoal>(random_));
}

void Autoplay::install() {
  engine_.addInputSource([this](Engine&) { frame(); });
  // The keyboard focus a window has, so that a tapped name field takes what is typed headless too.
  if (!engine_.module<WidgetInput>()) engine_.addModule<WidgetInput>(engine_);
}

void Autoplay::setDoing(const std::string& what) {
  if (what == doing_) return;
  doing_ = what;
  // The frame tells a test (or a person reading the log) where to look.
  engine_.log().info("autoplay: " + what + " (frame " + std::to_string(engine_.time().frameCount()) + ")");
}

void Autoplay::frame() {
  // The creature is the one the game tags "Player"; it stays ours while a panel untags it.
  if (!creature_)
    if (GameObject* p = engine_.findWithTag("Player")) creature_ = p;
  sight_.look(creature_.get());
  const Sight& sight = sight_;

  // The city's end panel is left for the jungle when the road came through the city's shop button.
  screens_.goOnAfterTheEnd(front_.set() == "CITY");
  if (ads_.act(sight, hands_)) {
    // Told apart from the game's own presses: advertisements come and go with time, not with the road.
    setDoing(ads_.doing());
  } else if (screens_.act(sight, hands_)) {
    if (screens_.pressed() == "Next") front_.levelWon();
    if (screens_.pressed() == "Home") front_.cityWon();  // left the city's end panel
    if (Ads::pays(screens_.pressed())) ads_.askedForVideo(sight.now());
    setDoing(screens_.pressed().empty() ? "reading" : "pressed " + screens_.pressed());
  } else if (front_.act(sight, hands_)) {
    setDoing(front_.pressed().empty() ? "reading" : "pressed " + front_.pressed());
  } else {
    Goal* chosen = nullptr;
    for (auto& g : goals_)
      if (g->wanted(sight)) {
        chosen = g.get();
        break;
      }
    if (chosen) {
      chosen->act(sight, hands_);
      setDoing(chosen->name());
      skills_.act(sight, hands_);
    } else {
      hands_.relax();
      setDoing("idle");
    }
  }
  hands_.apply(engine_);
}

}  // namespace sx
