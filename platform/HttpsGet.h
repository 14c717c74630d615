#pragma once
// One HTTPS GET on a worker thread, so the frame never waits for the network. The main thread
// polls done() (a routine awaits it) and then reads the result; nothing else is shared.
//
// Only https is spoken, the peer's certificate and name are always verified (against the
// system's authorities, or only against `caFile` when one is given), redirects are not
// followed, and a reply larger than `maxBytes` is refused rather than cut.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Engine.h"

namespace sx {

struct HttpsResult {
  bool ok = false;    // a 2xx reply arrived whole
  long status = 0;    // the HTTP status, 0 when none arrived
  std::string body;   // the reply when ok
  std::string error;  // why not, when !ok
};

class HttpsGet {
public:
  struct Options {
    std::string url;           // https://host[:port]/path
    std::string caFile;        // trust only this PEM file; empty: the system's authorities
    double timeoutSeconds = 2;  // the whole request, connecting included
    size_t maxBytes = 16 * 1024;
  };

  // Starts the request at once. An empty url fails at once, without a thread.
  explicit HttpsGet(Options options);
  // Cancels a request still running and waits for its thread (it notices within a few
  // milliseconds while transferring, at worst at the time-out).
  ~HttpsGet();
  HttpsGet(const HttpsGet&) = delete;
  HttpsGet& operator=(const HttpsGet&) = delete;

  bool done() const { return done_.load(std::memory_order_acquire); }
  // Valid once done() is true.
  const HttpsResult& result() const { return result_; }

private:
  void run();

  Options options_;
  HttpsResult result_;
  std::atomic<bool> done_{false};
  std::atomic<bool> cancel_{false};
  std::thread worker_;
};

// Where the publisher's location service lives. An empty address makes every lookup fail, which
// leaves the publisher's advertising suppressed. Read once from the environment:
// STOMRAX_LOCATION_SERVICE (e.g. "https://ip.example.com") and STOMRAX_LOCATION_CA (a PEM file
// to trust instead of the system's authorities); tests set the fields directly.
class LocationService final : public EngineModule {
public:
  static constexpr const char* kPath = "/getIp";

  explicit LocationService(Engine&);
  static LocationService& of(Engine& engine);

  std::string address;
  std::string caFile;
  double timeoutSeconds = 2;
  size_t maxBytes = 16 * 1024;  // a location reply is a few hundred bytes

  // Starts one lookup of "/getIp".
  std::unique_ptr<HttpsGet> lookup();
  int lookups() const { return lookups_; }

private:
  int lookups_ = 0;
};

}  // namespace sx
