#pragma once
// Stand-in for the in-app purchasing package: a purchase asks the player to confirm in a dialog
// and reports its outcome later, through the succeeded event (with the product id) or the
// failed event (with an error text). A confirmed purchase is recorded in the local store
// (Prefs' purchase counts) before the event is raised.
//
// The dialog is a canvas the package puts over the game: "PurchaseDialog/Panel/Buy" and
// "PurchaseDialog/Panel/Cancel" are its buttons, so a player, a --script click or a test can
// answer it. Answers queued in `answers` take the place of the dialog: the next purchase is
// decided by the first of them, with no dialog. Outcomes are delivered at the end of the frame
// in which the answer was given.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace sx {

enum class PurchaseAnswer { Confirm, Cancel, Fail };

class Purchasing final : public EngineModule {
public:
  using Handler = std::function<void(const std::string&)>;

  explicit Purchasing(Engine& engine) : engine_(engine) {}
  ~Purchasing() override;
  static Purchasing& of(Engine& engine);

  // Settings.
  std::deque<PurchaseAnswer> answers;  // decide the coming purchases without a dialog
  std::string failText = "The store could not be reached.";
  std::string cancelText = "Purchase cancelled.";
  // The store's catalogue as the dialog shows it: a title instead of the id, a price under it.
  std::map<std::string, std::string, std::less<>> titles{{"no_ads", "Remove ads"}};
  std::map<std::string, std::string, std::less<>> prices{{"no_ads", "1.99 EUR, once"}};

  // Starts a purchase. While one is waiting for its answer, another fails at once.
  void purchaseProduct(std::string_view productId);
  bool pending() const { return !pendingProduct_.empty(); }
  bool dialogOpen() const;
  // The player's answer to the open dialog; ignored when no purchase is waiting.
  void answer(PurchaseAnswer a);

  // The two events; add returns a token for remove.
  int addPurchaseSucceeded(Handler h);
  void removePurchaseSucceeded(int token);
  int addPurchaseFailed(Handler h);
  void removePurchaseFailed(int token);
  size_t listenerCount() const { return succeeded_.size() + failed_.size(); }
  // The same, ended by the returned subscription (a component keeps it while enabled).
  Subscription subscribePurchaseSucceeded(Handler h);
  Subscription subscribePurchaseFailed(Handler h);

  // Requests, for tests.
  const std::vector<std::string>& requests() const { return requests_; }

  void endFrame() override;

private:
  struct Outcome {
    std::string product;
    PurchaseAnswer answer;
  };
  void openDialog(const std::string& product);
  void closeDialog();
  void raise(std::map<int, Handler>& event, const std::string& arg);

  Engine& engine_;
  std::string pendingProduct_;
  std::vector<Outcome> due_;
  std::map<int, Handler> succeeded_, failed_;
  int nextToken_ = 1;
  Ref<GameObject> dialog_;
  std::vector<std::string> requests_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // subscriptions may outlive the module
};

}  // namespace sx
