#pragma once
// Opens web addresses (store rating, privacy policy, more games) in the system's browser.
//
// Every request is recorded. Only with `system` set (the app sets it to SDL_OpenURL when it has
// a window) does anything leave the game; headless runs and tests only record. An empty address
// opens nothing, and only http and https addresses are handed on: an address comes from content,
// which is not trusted to name local files or programs.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace sx {

class UrlOpener final : public EngineModule {
public:
  explicit UrlOpener(Engine& engine) : engine_(engine) {}
  static UrlOpener& of(Engine& engine);

  // Hands the address to the system; true when it accepted it. Null: record only.
  std::function<bool(const std::string&)> system;

  // True when the address was a web address and was recorded (and handed on, with `system`).
  bool open(std::string_view url);
  // Web addresses asked for, in order.
  const std::vector<std::string>& opened() const { return opened_; }

  static bool isWebAddress(std::string_view url);

private:
  Engine& engine_;
  std::vector<std::string> opened_;
};

}  // namespace sx
