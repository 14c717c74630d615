#include "game/monetisation/AdManager1.h"

#include "engine/core/Engine.h"
#include "game/monetisation/AndroidTool.h"
#include "platform/HttpsGet.h"

namespace sx {
SX_COMPONENT(AdManager1);

AdManager1* AdManager1::instance() {
  AdManager1* m = _instance.get();
  if (m && &m->engine() == Engine::current()) return m;
  Engine* engine = Engine::current();
  if (!engine) return nullptr;
  GameObject* go = engine->createObject("AdManager1");
  m = go->addComponent<AdManager1>();
  _instance = m;
  engine->dontDestroyOnLoad(go);
  return m;
}

void AdManager1::InitData() {
  // The timer is decided before the check can answer (a check never answers within this call
  // when it goes out, and one with no address must not stop the timer either), so the first
  // launch's call starts it for the whole run.
  bool startTimer = !isInit && !ShieldAddress;
  startRoutine(CheckLocation());
  if (startTimer) {
    isInit = true;
    invokeRepeating("ShowYuanSheng", kInterval, kInterval);
  }
}

void AdManager1::ShowYuanSheng() {
  engine().log().info("执行");
  if (AndroidTool* bridge = AndroidTool::single()) bridge->ChaPing(1);
}

Routine AdManager1::CheckLocation() {
  std::unique_ptr<HttpsGet> request = LocationService::of(engine()).lookup();
  co_await until([r = request.get()] { return r->done(); });
  const HttpsResult& result = request->result();
  Log& log = engine().log();
  if (!result.ok) {
    ShieldAddress = true;
  } else {
    GetjsonText = result.body;
    log.info("下载成功！！" + GetjsonText);
    std::string why;
    std::optional<JsonData> reply;
    ShieldAddress = shieldAfterReply(GetjsonText, PinBiAddress, ShieldAddress, reply, why);
    if (!reply) log.info("加载失败" + why);  // unreadable is a failed lookup: stays suppressed
    else log.info("当前城市" + reply->data.city);
  }
  log.info(std::string("当前是否白包") + (ShieldAddress ? "True" : "False"));
}

}  // namespace sx
