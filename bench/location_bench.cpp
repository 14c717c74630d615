// A city frame (CityScene.h) while the publisher's location lookups are out, and one without:
// the lookups run on their own threads, so the two must cost the same. The lookups go to a
// loopback socket that accepts and never answers, with a time-out longer than the run, so they
// stay outstanding for every measured frame.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CityScene.h"
#include "engine/log/Log.h"
#include "game/monetisation/AdManager1.h"
#include "game/monetisation/AndroidTool.h"
#include "platform/HttpsGet.h"

namespace sx {
namespace {

using bench::City;

// A listening socket nobody reads from: a connection is taken by the kernel and then hangs in
// its TLS handshake.
struct SilentPort {
  int fd = -1;
  int port = 0;
  SilentPort() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port = ntohs(a.sin_port);
  }
  ~SilentPort() {
    if (fd >= 0) ::close(fd);
  }
};

void run(benchmark::State& state, bool outstanding) {
  SilentPort silent;
  City city;
  if (!city.ok || !silent.port) {
    state.SkipWithError("the city or the loopback port could not be set up");
    return;
  }
  LocationService& where = LocationService::of(*city.engine);
  where.address = outstanding ? "https://127.0.0.1:" + std::to_string(silent.port) : "";
  where.timeoutSeconds = 3600;
  // The level has made the bridge already (its lookup had no address); two more checks go out,
  // as the consent screen starts them.
  AndroidTool::single();
  Log& log = city.engine->log();
  int before = log.count("当前是否白包");
  AdManager1::instance()->InitData();
  AdManager1::instance()->InitData();
  for (int i = 0; i < 120; ++i) city.step();
  for (auto _ : state) city.step();
  state.counters["lookups_out"] = double(2 - (log.count("当前是否白包") - before));
}

void BM_CityFrameNoLookup(benchmark::State& state) { run(state, false); }
void BM_CityFrameLookupsOutstanding(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_CityFrameNoLookup)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_CityFrameLookupsOutstanding)->Unit(benchmark::kMicrosecond)->MinTime(3);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
