#pragma once
// The publisher's advertising bridge: calls named methods on the Android activity and runs the
// game's callback when the Android side reports an advertising event as completed. One bridge
// per run, on the persistent object "AndroidObj", created on first use.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <vector>

#include "engine/core/GameObject.h"
#include "game/monetisation/LocationCheck.h"

namespace sx {

// Kinds of advertising events; the Android side reports them back by number.
enum class AndroidToolEnum : int { None = 0, VideoClick = 1, whosyourdaddy = 2, KillAll = 3, TP = 4, NBWeapon = 5, Respawn = 6 };
inline constexpr int kAndroidToolEnumCount = 7;
std::string_view androidToolEnumName(int kind);

using AdCallBack = std::function<void()>;

class AndroidTool : public Behaviour {
public:
  static constexpr std::string_view objName = "AndroidObj";
  static constexpr std::string_view gameVideo1 = "GameVideo1";  // starts an advertising video event
  static constexpr std::string_view gameVideo2 = "ChaPing";     // shows an interstitial
  static constexpr std::string_view YinSi = "Hide";             // shows the privacy policy

  // Bridge advertising suppressed. Stays set until a location check clears it.
  bool ShieldAddress = true;
  std::string GetjsonText;  // last reply of the location service
  // Places without bridge advertising (the province of Guangdong last).
  std::vector<std::string> PinBiAddress = pinBiAddress();
  // What to run when the Android side reports an event kind as completed.
  std::map<int, AdCallBack> actions;

  static void describe(Describe<AndroidTool>& d) {
    d.SX_FIELD(ShieldAddress)
        .SX_FIELD(GetjsonText)
        .SX_FIELD(PinBiAddress)
        .SX_OP(AdSuccessCallBack)
        .SX_OP(ChaPing)
        .SX_OP(Native)
        .SX_OP(ShowBanner)
        .SX_OP(YinSiButton);
  }

  // The live bridge of the current engine; creates "AndroidObj" on first use, which starts the
  // run's one location check.
  static AndroidTool* single();
  // The live bridge, or null when none was created yet (no side effects).
  static AndroidTool* peek();

  void Awake() override;

  // Stores the callback for the kind and asks the Android side for the event's video.
  void CallAdEvent(AndroidToolEnum type, AdCallBack callBack);
  // From the Android side: iStr is the completed event's kind in decimal. The callback stays
  // registered, so every report runs it again.
  void AdSuccessCallBack(std::string iStr);
  // An interstitial `time` seconds from now; each call schedules one more.
  void ChaPing(float time);
  void Native();
  void ShowBanner();
  // The privacy policy, shown by the Android side.
  void YinSiButton();

  // Asks the location service where the player is and decides ShieldAddress from the reply.
  // A lookup that fails, times out or cannot be read leaves the flag set.
  Routine CheckLocation();

private:
  static Ref<AndroidTool> single_;
};

}  // namespace sx
