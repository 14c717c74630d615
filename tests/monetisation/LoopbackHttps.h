/*
 * Compiles to nothing unless STOMRAX_HTTPS_TESTS is defined. Construction writes two key and
 * certificate pairs into a directory of its own, gives one to the server and listens on a second
 * thread, so a test should check ok() before using the address. Replies pass from the test to the
 * handler under a mutex, while the request count and the stop flag are atomics because several
 * threads touch them. Destruction raises the flag, stops the server and joins the thread before
 * the directory is deleted.
 */
#pragma once
// A loopback HTTPS server for the location lookup, with a self-signed certificate made at test
// time (the client trusts only that file). Each test sets what "/getIp" answers.
#ifdef STOMRAX_HTTPS_TESTS
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace sx::test {

// A key and a self-signed certificate for 127.0.0.1, written as PEM files into `dir`.
inline bool makeCertificate(const std::filesystem::path& dir, const std::string& stem) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  if (!key || !x) return false;
  // The version field counts from zero, so 2 means X.509 v3, which the extensions below require.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  X509_gmtime_adj(X509_getm_notBefore(x), -60);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing covers all the fields above, so it comes after the last change to them.
  bool ok = X509_sign(x, key, EVP_sha256()) > 0;
  FILE* c = std::fopen((dir / (stem + ".crt")).c_str(), "w");
  FILE* k = std::fopen((dir / (stem + ".key")).c_str(), "w");
  ok = ok && c && k && PEM_write_X509(c, x) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  if (c) std::fclose(c);
  if (k) std::fclose(k);
  X509_free(x);
  EVP_PKEY_free(key);
  return ok;
}

class LoopbackHttps {
public:
  struct Reply {
    int status = 200;
    std::string body;
    double delaySeconds = 0;  // wait before answering (cut short when the server stops)
  };

  LoopbackHttps() {
    dir_ = std::filesystem::temp_directory_path() / ("stomrax-https-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(counter()++));
    std::filesystem::create_directories(dir_);
    // The second pair carries the same names but another key, so trusting it must not make the
    // server acceptable.
    ok_ = makeCertificate(dir_, "server") && makeCertificate(dir_, "stranger");
    if (!ok_) return;
    server_ = std::make_unique<httplib::SSLServer>((dir_ / "server.crt").c_str(), (dir_ / "server.key").c_str());
    server_->Get("/getIp", [this](const httplib::Request&, httplib::Response& res) {
      ++requests_;
      Reply r;
      {
        // The reply is copied so that the lock is not held through the delay; answer() can set the
        // next one meanwhile.
        std::lock_guard<std::mutex> lock(m_);
        r = reply_;
      }
      auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(r.delaySeconds);
      while (!stopping_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      res.status = r.status;
      res.set_content(r.body, "application/json");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    ok_ = port_ > 0;
    if (ok_) thread_ = std::thread([this] { server_->listen_after_bind(); });
  }
  ~LoopbackHttps() {
    // Raised before the join, since a handler still waiting out a long delay would otherwise hold
    // up the destructor.
    stopping_ = true;
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(dir_, ec);
  }

  bool ok() const { return ok_; }
  std::string address() const { return "https://127.0.0.1:" + std::to_string(port_); }
  std::string caFile() const { return (dir_ / "server.crt").string(); }
  // A certificate the server does not use.
  std::string strangerCaFile() const { return (dir_ / "stranger.crt").string(); }
  void answer(Reply r) {
    std::lock_guard<std::mutex> lock(m_);
    reply_ = std::move(r);
  }
  int requests() const { return requests_; }

private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path dir_;
  bool ok_ = false;
  int port_ = 0;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  std::mutex m_;
  Reply reply_;
  std::atomic<int> requests_{0};
  std::atomic<bool> stopping_{false};
};

}  // namespace sx::test
#endif
