#pragma once
// The publisher's second location check, and the timer that asks the bridge for an interstitial
// every 30 seconds for the whole run. Lives on the persistent object "AdManager1"; the consent
// screen starts it on every launch.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/monetisation/LocationCheck.h"

namespace sx {

class AdManager1 : public Behaviour {
public:
  static constexpr float kInterval = 30;  // seconds between two timed interstitials

  bool ShieldAddress = false;
  std::string GetjsonText;  // last reply of the location service
  bool isInit = false;      // the timer has been started
  std::vector<std::string> PinBiAddress = pinBiAddress();
  static inline Ref<AdManager1> _instance;

  static void describe(Describe<AdManager1>& d) {
    d.SX_FIELD(ShieldAddress).SX_FIELD(GetjsonText).SX_FIELD(isInit).SX_FIELD(PinBiAddress).SX_OP(InitData).SX_OP(
        ShowYuanSheng);
  }

  // The live component of the current engine; creates "AdManager1" on first use.
  static AdManager1* instance();

  void Awake() override { _instance = this; }
  // Starts a location check and, the first time it finds the flag clear, the timer.
  void InitData();
  // One timed interstitial, a second from now.
  void ShowYuanSheng();

  Routine CheckLocation();
};

}  // namespace sx
