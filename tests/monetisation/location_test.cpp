// The publisher's location lookup end to end: a loopback HTTPS server answers "/getIp", the
// bridge and AdManager1 decide their flags from the reply while frames go on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "game/monetisation/AdManager1.h"
#include "game/monetisation/AndroidTool.h"
#include "game/monetisation/LocationCheck.h"
#include "monetisation/LoopbackHttps.h"
#include "platform/AndroidActivity.h"
#include "platform/HttpsGet.h"

namespace sx {
namespace {

// Checks the location lookup from the bottom up: parsing a reply, turning it into a flag, the
// HTTPS transfer, and finally the bridge and AdManager1 running against a local server. The larger
// tests set the service's address on a fresh Engine before the bridge or AdManager1 is created,
// then step frames until both have logged their decision. Two clocks are in play: the network runs
// in real time, while a step advances the engine by a sixtieth of a second however long it really
// took.
constexpr float frame = 1.0f / 60.0f;

// The two names are pasted into the JSON unescaped, so neither may contain a quote or a backslash.
std::string reply(const std::string& province, const std::string& city) {
  return R"({"code":"200","data":{"country":"中国","province":")" + province + R"(","city":")" + city +
         R"(","ip":"1.2.3.4","server_time":"2026-12-24 12:00:00"}})";
}

TEST(LocationReply, ReadsOnlyStringsAndWantsDataWithProvinceAndCity) {
  struct Case {
    const char* text;
    bool ok;
    const char* why;  // part of the reason when not ok
  };
  const Case cases[] = {
      {R"({"code":"200","data":{"province":"广东省","city":"深圳市"}})", true, ""},
      {R"({"data":{"province":"","city":"","extra":5}})", true, ""},  // unknown members are not inspected
      {"<html>502</html>", false, "not JSON"},
      {"[1,2]", false, "not a JSON object"},
      {R"({"code":"200"})", false, "data: missing"},
      {R"({"data":"北京市"})", false, "data: not an object"},
      {R"({"data":{"province":"广东省"}})", false, "data.city: missing"},
      {R"({"data":{"province":1,"city":"北京市"}})", false, "data.province: not a string"},
      {R"({"data":{"province":"x","city":null}})", false, "data.city: not a string"},
      {R"({"code":200,"data":{"province":"x","city":"y"}})", false, "code: not a string"},
      {R"({"data":{"province":"x","city":"y","ip":[1]}})", false, "data.ip: not a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Declared inside the loop so that a reason left by an earlier row cannot satisfy the search
    // below.
    std::string why;
    auto r = readLocationReply(c.text, why);
    EXPECT_EQ(r.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

TEST(LocationReply, GuangdongKeepsTheFlagAListedCitySetsItAnyOtherClearsIt) {
  // Pins the size and both ends of the list. The last entry is a province among cities, which is
  // why the row with city "广东省" and province "x" below ends up set.
  EXPECT_EQ(kPinBiAddress.size(), 29u);
  EXPECT_EQ(kPinBiAddress.front(), "厦门市");
  EXPECT_EQ(kPinBiAddress[27], "青岛市");
  EXPECT_EQ(kPinBiAddress.back(), "广东省");
  struct Case {
    const char* province;
    const char* city;
    // The flag before and after the decision. Apart from the Guangdong rows, which run from both
    // values, a row starts from the opposite of what it expects, so a rule that did nothing would
    // fail.
    bool from, after;
  };
  // Names match as whole strings: "北京" is not the listed "北京市" and clears the flag, and "广东" is
  // not "广东省", so that row falls through to its city, which is not listed.
  const Case cases[] = {
      {"广东省", "深圳市", true, true},   {"广东省", "北京市", false, false},  // the province wins, whatever the city
      {"北京市", "北京市", false, true},  {"福建省", "厦门市", false, true},   {"山东省", "青岛市", false, true},
      {"北京市", "北京", true, false},    {"河北省", "石家庄市", true, false}, {"x", "广东省", false, true},
      {"广东", "广州市", true, false},
  };
  std::vector<std::string> places = pinBiAddress();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.province) + " " + c.city);
    std::string why;
    auto r = readLocationReply(reply(c.province, c.city), why);
    ASSERT_TRUE(r) << why;
    EXPECT_EQ(shieldFor(*r, places, c.from), c.after);
  }
}

#ifdef STOMRAX_HTTPS_TESTS

// Steps frames until `done` or five real seconds; returns the frames stepped.
template <class F>
int stepUntil(Engine& e, F done) {
  // The deadline is in real time because the reply comes from a real socket. With at least 2 ms of
  // sleep per frame, five seconds allow at most about 2500 frames, or some 42 engine seconds.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int frames = 0;
  while (!done() && std::chrono::steady_clock::now() < end) {
    e.step(frame);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return frames;
}

TEST(HttpsGet, AnswersOnlyAVerifiedWholeSuccessfulReplyWithinTheLimits) {
  test::LoopbackHttps server;
  ASSERT_TRUE(server.ok());
  struct Case {
    const char* name;
    test::LoopbackHttps::Reply reply;
    bool trusted;
    size_t maxBytes;
    bool ok;
    const char* error;  // part of the error text
  };
  // Larger than the 16384-byte cap of its row. The 64-byte row below shows that the cap itself is
  // still accepted.
  const std::string big(20000, 'x');
  const Case cases[] = {
      {"a reply", {200, "{\"data\":{}}"}, true, 16384, true, ""},
      {"404", {404, "missing"}, true, 16384, false, "HTTP 404"},
      {"500", {500, "oops"}, true, 16384, false, "HTTP 500"},
      {"larger than the cap", {200, big}, true, 16384, false, "larger than 16384 bytes"},
      {"exactly the cap", {200, std::string(64, 'y')}, true, 64, true, ""},
      {"an untrusted certificate", {200, "{}"}, false, 16384, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.answer(c.reply);
    HttpsGet::Options o;
    o.url = server.address() + "/getIp";
    // The server keeps its own certificate in both cases; what changes is the authority the client
    // is told to trust, so the stranger's file makes verification fail.
    o.caFile = c.trusted ? server.caFile() : server.strangerCaFile();
    o.maxBytes = c.maxBytes;
    HttpsGet get(o);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!get.done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Stops here if the deadline passed, since the result is read only after the request is done.
    ASSERT_TRUE(get.done());
    EXPECT_EQ(get.result().ok, c.ok) << get.result().error;
    if (c.ok) {
      EXPECT_EQ(get.result().body, c.reply.body);
    } else {
      EXPECT_NE(get.result().error.find(c.error), std::string::npos) << get.result().error;
    }
  }

  HttpsGet plain({"http://127.0.0.1:1/getIp", "", 2, 100});  // only https is spoken
  while (!plain.done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_FALSE(plain.result().ok);
  HttpsGet none({"", "", 2, 100});
  EXPECT_TRUE(none.done()) << "no address fails at once";
  EXPECT_FALSE(none.result().ok);
}

struct Row {
  const char* name;
  test::LoopbackHttps::Reply reply;
  bool bridge, adManager1;  // the flags after the check
  const char* bridgeLog;    // a line the bridge writes
  const char* adManagerLog;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class LocationCheck : public ::testing::TestWithParam<Row> {};

// Both checkers, each with its own lookup, against one server; frames go on meanwhile.
TEST_P(LocationCheck, DecidesTheFlags) {
  const Row& row = GetParam();
  // Declared before the engine and therefore destroyed after it, so the server is still there
  // while the engine shuts down.
  test::LoopbackHttps server;
  ASSERT_TRUE(server.ok());
  server.answer(row.reply);
  Engine engine;
  // Set before the two objects below are created, so that neither lookup can start with another
  // address.
  LocationService& where = LocationService::of(engine);
  where.address = server.address();
  where.caFile = server.caFile();
  AndroidTool* bridge = AndroidTool::single();
  AdManager1* m = AdManager1::instance();
  ASSERT_TRUE(bridge && m);
  EXPECT_TRUE(bridge->ShieldAddress) << "suppressed while the lookup is out";
  m->InitData();
  // Matches just the common start of the line, which goes on with True or False, so it counts
  // finished checks whatever they decided.
  int frames = stepUntil(engine, [&] { return engine.log().count("当前是否白包") == 2; });
  ASSERT_EQ(engine.log().count("当前是否白包"), 2) << "both checks finished";
  EXPECT_EQ(server.requests(), 2);
  EXPECT_GT(frames, 1) << "the frames did not wait for the reply";
  // Guangdong leaves a flag as it was, so that row tells the two apart: the bridge began
  // suppressed and stays so, while AdManager1 ends clear. The failure rows end with both set, so
  // for AdManager1 a failed lookup raises the flag rather than keeping it.
  EXPECT_EQ(bridge->ShieldAddress, row.bridge);
  EXPECT_EQ(m->ShieldAddress, row.adManager1);
  EXPECT_TRUE(engine.log().contains(std::string("当前是否白包") + (row.bridge ? "True" : "False")));
  EXPECT_TRUE(engine.log().contains(row.bridgeLog));
  EXPECT_TRUE(engine.log().contains(row.adManagerLog));
  EXPECT_TRUE(m->isInit) << "the timer was started before the check could answer";
}

// Valid JSON with both required strings, so nothing but its size can make it fail. If it were
// accepted, city "y" would clear both flags and the row would not hold.
const std::string kHuge = R"({"data":{"province":"x","city":"y","pad":")" + std::string(20000, 'p') + "\"}}";

// The row's name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation, unlike the free-text names in the other tables.
INSTANTIATE_TEST_SUITE_P(
    Replies, LocationCheck,
    ::testing::Values(Row{"Guangdong", {200, reply("广东省", "深圳市")}, true, false, "当前城市深圳市", "当前城市深圳市"},
                      Row{"ListedCity", {200, reply("北京市", "北京市")}, true, true, "当前城市北京市", "下载成功！！"},
                      Row{"OneCharacterShort", {200, reply("北京市", "北京")}, false, false, "当前城市北京", "当前城市北京"},
                      Row{"OtherCity", {200, reply("四川省", "绵阳市")}, false, false, "下载成功！！", "当前城市绵阳市"},
                      Row{"Garbage", {200, "<html>oops</html>"}, true, true, "location reply: the reply is not JSON", "加载失败"},
                      Row{"NoData", {200, R"({"code":"200"})"}, true, true, "data: missing", "加载失败"},
                      Row{"NotStrings", {200, R"({"data":{"province":7,"city":"北京"}})"}, true, true, "not a string", "加载失败"},
                      Row{"NotFound", {404, "gone"}, true, true, "下载失败HTTP 404", "当前是否白包True"},
                      Row{"TooLarge", {200, kHuge}, true, true, "下载失败the reply is larger than", "当前是否白包True"}),
    [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

TEST(LocationCheckFailures, ATimeOutOrNoServerLeavesTheBridgeSuppressedAndTheTimerRunning) {
  struct Case {
    const char* name;
    bool serverUp;
    const char* error;
  };
  for (const Case& c : {Case{"time-out", true, "imed out"}, Case{"server down", false, "下载失败"}}) {
    SCOPED_TRACE(c.name);
    test::LoopbackHttps server;
    ASSERT_TRUE(server.ok());
    // The late reply names an unlisted city, which would clear both flags, so the checks below
    // would also notice if it were still used.
    server.answer({200, reply("四川省", "绵阳市"), 3.0});  // later than the time-out
    // Nothing listens on port 1 of the loopback: refused at once.
    std::string address = c.serverUp ? server.address() : "https://127.0.0.1:1", ca = server.caFile();
    Engine engine;
    LocationService::of(engine).address = address;
    LocationService::of(engine).caFile = ca;
    AndroidTool* bridge = AndroidTool::single();
    AdManager1* m = AdManager1::instance();
    m->InitData();
    // The clock starts after both lookups have been asked for, so the measured wait can be
    // slightly shorter than the time-out; the lower bound of 1.9 leaves room for that.
    auto start = std::chrono::steady_clock::now();
    int frames = stepUntil(engine, [&] { return engine.log().count("当前是否白包") == 2; });
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(engine.log().count("当前是否白包"), 2);
    EXPECT_TRUE(bridge->ShieldAddress);
    EXPECT_TRUE(m->ShieldAddress);
    EXPECT_TRUE(engine.log().contains(c.error));
    EXPECT_LT(waited, 2.9) << "the lookup gives up at its time-out";
    if (c.serverUp) {
      EXPECT_GE(waited, 1.9);
      EXPECT_GT(frames, 60) << "frames went on while the request was out";
    }
    // The timed interstitials still come, every 30 seconds, without bridge banners.
    auto& android = AndroidActivity::of(engine);
    // Ticks fall at 30 and 60 s and the second interstitial at 61, so 61.5 s is enough for two.
    // The wait above adds less than 2.9 real seconds, at most 1450 frames or about 24 engine
    // seconds, which keeps the total under the third tick at 90.
    for (int i = 0; i < int(61.5 / frame); ++i) engine.step(frame);
    EXPECT_EQ(engine.log().count("执行"), 2);
    EXPECT_EQ(android.count("ChaPing"), 2);
    EXPECT_EQ(android.count("ShowBanner"), 0);
  }
}

#endif  // STOMRAX_HTTPS_TESTS

TEST(LocationCheckFailures, NoAddressIsAFailedLookup) {
  Engine engine;
  // Needs no server, so this test stands outside the conditional block. The address is cleared
  // before the bridge exists because the bridge makes a lookup of its own.
  LocationService::of(engine).address.clear();
  AndroidTool* bridge = AndroidTool::single();
  AdManager1* m = AdManager1::instance();
  m->InitData();
  m->InitData();  // the consent screen calls it twice a launch
  for (int i = 0; i < 3; ++i) engine.step(frame);
  EXPECT_TRUE(bridge->ShieldAddress);
  EXPECT_TRUE(m->ShieldAddress);
  // One lookup by the bridge and one for each of the two InitData calls; repeating the call
  // repeats the check but not the timer.
  EXPECT_EQ(LocationService::of(engine).lookups(), 3);
  EXPECT_EQ(engine.log().count("当前是否白包True"), 3);
  EXPECT_TRUE(m->isInit);
  // Just past the first 30-second tick: a second timer would have logged a second line by now.
  for (int i = 0; i < int(30.5 / frame); ++i) engine.step(frame);
  EXPECT_EQ(engine.log().count("执行"), 1) << "one timer, although InitData ran twice";
}

}  // namespace
}  // namespace sx
