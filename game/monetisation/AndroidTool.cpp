/*
 * Passes requests from the game to the Android activity and brings its reports back to the
 * callbacks waiting for them. CallAdEvent files a callback under its kind's number and sends that
 * number as text; AdSuccessCallBack parses the number again and runs what is filed there.
 * Interstitials take the delayed path from ChaPing to Native. Creating the bridge also starts a
 * location lookup, and ShieldAddress stays set until its reply is in.
 */
#include "game/monetisation/AndroidTool.h"

#include <charconv>

#include "engine/core/Engine.h"
#include "platform/AndroidActivity.h"
#include "platform/HttpsGet.h"

namespace sx {
SX_COMPONENT(AndroidTool);

Ref<AndroidTool> AndroidTool::single_;

std::string_view androidToolEnumName(int kind) {
  // Indexed by the enum's value, so the names must stay in the enum's order.
  static constexpr std::array<std::string_view, kAndroidToolEnumCount> names = {
      "None", "VideoClick", "whosyourdaddy", "KillAll", "TP", "NBWeapon", "Respawn"};
  return kind >= 0 && kind < kAndroidToolEnumCount ? names[size_t(kind)] : std::string_view("?");
}

// The static reference can outlast an engine; a bridge that belongs to another engine counts as
// none, and single then creates a new one.
AndroidTool* AndroidTool::peek() {
  AndroidTool* t = single_.get();
  return t && &t->engine() == Engine::current() ? t : nullptr;
}

AndroidTool* AndroidTool::single() {
  if (AndroidTool* t = peek()) return t;
  Engine* engine = Engine::current();
  if (!engine) return nullptr;
  GameObject* go = engine->createObject(std::string(objName));
  auto* tool = go->addComponent<AndroidTool>();
  // Stored before the routine starts, so a call to single from here on finds this bridge instead
  // of creating a second.
  single_ = tool;
  tool->startRoutine(tool->CheckLocation());
  engine->dontDestroyOnLoad(go);
  return tool;
}

Routine AndroidTool::CheckLocation() {
  std::unique_ptr<HttpsGet> request = LocationService::of(engine()).lookup();
  // The request is a local of the coroutine and lives across the wait, which keeps the raw pointer
  // and the result reference below valid.
  co_await until([r = request.get()] { return r->done(); });
  const HttpsResult& result = request->result();
  Log& log = engine().log();
  if (!result.ok) {
    log.info("下载失败" + result.error);
    ShieldAddress = true;
  } else {
    GetjsonText = result.body;
    log.info("下载成功！！" + GetjsonText);
    std::string why;
    std::optional<JsonData> reply;
    ShieldAddress = shieldAfterReply(GetjsonText, PinBiAddress, ShieldAddress, reply, why);
    if (reply) log.info("当前城市" + reply->data.city);
    else log.error("location reply: " + why, gameObject()->logPath());  // a failed lookup: stays suppressed
  }
  log.info(std::string("当前是否白包") + (ShieldAddress ? "True" : "False"));
}

void AndroidTool::Awake() {
  for (int k = 0; k < kAndroidToolEnumCount; ++k) actions.emplace(k, AdCallBack{});
}

void AndroidTool::CallAdEvent(AndroidToolEnum type, AdCallBack callBack) {
  int kind = int(type);
  // Filed before the activity is called, so a report finds it however soon it comes. It replaces
  // an earlier callback of the same kind.
  actions[kind] = std::move(callBack);
  engine().log().info("视频广告" + std::string(androidToolEnumName(kind)));
  AndroidActivity::of(engine()).call(gameVideo1, std::to_string(kind));
}

void AndroidTool::AdSuccessCallBack(std::string iStr) {
  int kind = 0;
  auto [end, ec] = std::from_chars(iStr.data(), iStr.data() + iStr.size(), kind);
  // Both tests are needed: "5x" parses as 5 but stops before the end, while an empty string fails
  // with an error code.
  if (ec != std::errc() || end != iStr.data() + iStr.size()) {
    engine().log().error("AdSuccessCallBack: not an event number: \"" + iStr + "\"", gameObject()->logPath());
    return;
  }
  if (kind < 0 || kind >= kAndroidToolEnumCount) {
    engine().log().error("AdSuccessCallBack: no event kind " + iStr, gameObject()->logPath());
    return;
  }
  auto it = actions.find(kind);
  if (it == actions.end() || !it->second) {
    engine().log().error("此委托没有数据" + std::string(androidToolEnumName(kind)), gameObject()->logPath());
    return;
  }
  // A copy: the callback may register a new one for its own kind.
  AdCallBack run = it->second;
  run();
}

// The method is given by name, so renaming Native means changing this string too.
void AndroidTool::ChaPing(float time) { invoke("Native", time); }

void AndroidTool::Native() {
  engine().log().info("插屏广告");
  AndroidActivity::of(engine()).call(gameVideo2);
  // The flag is read once the delay is over, and it holds back only the banner; the interstitial
  // call has already gone out.
  if (!ShieldAddress) ShowBanner();
}

void AndroidTool::YinSiButton() {
  engine().log().info("隐私政策");
  AndroidActivity::of(engine()).call(YinSi);
}

void AndroidTool::ShowBanner() { AndroidActivity::of(engine()).call("ShowBanner"); }

}  // namespace sx
