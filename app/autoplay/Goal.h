#pragma once
// One kind of thing a quest asks for, as a person would go about it. The automatic player asks
// its goals in order and lets the first that has something to do in sight act on this frame.
#include "app/autoplay/Hands.h"
#include "app/autoplay/Sight.h"

namespace sx {

class Goal {
public:
  virtual ~Goal() = default;
  // A short name for the log ("kill", "score").
  virtual const char* name() const = 0;
  // Whether this goal has something to do in what is in sight now.
  virtual bool wanted(const Sight& sight) = 0;
  // One frame of doing it.
  virtual void act(const Sight& sight, Hands& hands) = 0;
};

}  // namespace sx
