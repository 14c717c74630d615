/*
 * Runs one curl transfer on its own thread and hands the outcome over through done_: result_ is
 * written first and left alone once the flag is set. Cancelling goes the other way, through
 * cancel_, which curl's progress callback reads. LocationService takes its settings from the
 * environment or from its fields and builds one such request per lookup.
 */
#include "platform/HttpsGet.h"

#include <cstdlib>
#include <mutex>

#ifdef STOMRAX_HAVE_CURL
#include <curl/curl.h>
#endif

namespace sx {

HttpsGet::HttpsGet(Options options) : options_(std::move(options)) {
  if (options_.url.empty()) {
    result_.error = "no address for the request";
    // The release store pairs with the acquire load in done(), so a caller that sees true also
    // sees the finished result_.
    done_.store(true, std::memory_order_release);
    return;
  }
#ifdef STOMRAX_HAVE_CURL
  // Not thread-safe in libcurl: done once, here on the main thread.
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  worker_ = std::thread([this] { run(); });
#else
  result_.error = "built without curl";
  done_.store(true, std::memory_order_release);
#endif
}

HttpsGet::~HttpsGet() {
  // The flag is set before joining, or the join would wait for the transfer to end by itself.
  // There is no thread to join when the constructor failed at once.
  cancel_.store(true, std::memory_order_relaxed);
  if (worker_.joinable()) worker_.join();
}

#ifdef STOMRAX_HAVE_CURL
namespace {
struct Sink {
  std::string* body;
  size_t maxBytes;
  bool tooLarge = false;
};

size_t write(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  // The sum is tested before appending: with a limit of 16384, 16000 bytes held and 500 arriving,
  // the chunk is refused whole.
  if (sink->body->size() + n > sink->maxBytes) {
    sink->tooLarge = true;
    return 0;  // stops the transfer with a write error
  }
  sink->body->append(data, n);
  return n;
}

// A non-zero return makes curl abort the transfer.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(user)->load(std::memory_order_relaxed) ? 1 : 0;
}
}  // namespace

void HttpsGet::run() {
  HttpsResult r;
  std::string body;
  Sink sink{&body, options_.maxBytes};
  char errbuf[CURL_ERROR_SIZE] = {};
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.error = "curl could not start a request";
  } else {
    long ms = long(options_.timeoutSeconds * 1000);
    curl_easy_setopt(curl, CURLOPT_URL, options_.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty()) {
      curl_easy_setopt(curl, CURLOPT_CAINFO, options_.caFile.c_str());
      // Clearing the directory of authorities as well makes caFile a replacement for curl's
      // default ones rather than an addition.
      curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals: we are a thread
    // This covers replies that announce their size; Sink counts the bytes of those that do not.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options_.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Curl calls the progress function only while this option is 0, and without it cancel_ would
    // go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancel_);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    // The size is tested first because a refused chunk otherwise shows up as a general write
    // error.
    if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = "the reply is larger than " + std::to_string(options_.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
      r.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(code));
    } else if (r.status < 200 || r.status > 299) {
      r.error = "HTTP " + std::to_string(r.status);
    } else {
      r.ok = true;
      r.body = std::move(body);
    }
    curl_easy_cleanup(curl);
  }
  result_ = std::move(r);
  done_.store(true, std::memory_order_release);
}
#else
void HttpsGet::run() {}
#endif

LocationService::LocationService(Engine&) {
  if (const char* a = std::getenv("STOMRAX_LOCATION_SERVICE")) address = a;
  if (const char* c = std::getenv("STOMRAX_LOCATION_CA")) caFile = c;
}

LocationService& LocationService::of(Engine& engine) {
  if (auto* m = engine.module<LocationService>()) return *m;
  return engine.addModule<LocationService>(engine);
}

std::unique_ptr<HttpsGet> LocationService::lookup() {
  ++lookups_;
  HttpsGet::Options o;
  // An empty address leaves the url empty, and the request then fails at once without a thread.
  // Otherwise trailing slashes are trimmed, since kPath brings its own.
  if (!address.empty()) {
    std::string base = address;
    while (!base.empty() && base.back() == '/') base.pop_back();
    o.url = base + kPath;
  }
  o.caFile = caFile;
  o.timeoutSeconds = timeoutSeconds;
  o.maxBytes = maxBytes;
  return std::make_unique<HttpsGet>(std::move(o));
}

}  // namespace sx
