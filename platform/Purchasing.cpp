/*
 * Turns a purchase request into an outcome that handlers hear at the end of the frame. The answer
 * comes from the queue or from a dialog built here in code, and both go through answer(), which
 * files the outcome in `due_`. endFrame empties that list, records confirmed purchases and raises
 * the events, so handlers never run inside purchaseProduct or a button click. One product at most
 * waits for an answer at a time.
 */
#include "platform/Purchasing.h"

#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace sx {

namespace {
constexpr int kDialogSortOrder = 1000;  // above every canvas of the game

// With both anchors at one point `size` is the object's own size; with anchors {0, 0} to {1, 1}
// and a zero size it fills its parent. A null parent makes a root object.
GameObject* uiObject(Engine& e, const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size) {
  GameObject* go = e.createObject(name, parent ? parent->transform() : nullptr);
  auto* rt = go->addComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return go;
}

Text* label(Engine& e, const char* name, GameObject* parent, std::string text, int size, Vector2 pos, Vector2 box, Color color) {
  GameObject* go = uiObject(e, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
  auto* t = go->addComponent<Text>();
  t->text = std::move(text);
  t->fontSize = size;
  t->alignment = TextAnchor::MiddleCenter;
  t->color = color;
  return t;
}
}  // namespace

Purchasing& Purchasing::of(Engine& engine) {
  if (auto* m = engine.module<Purchasing>()) return *m;
  return engine.addModule<Purchasing>(engine);
}

Purchasing::~Purchasing() = default;

void Purchasing::purchaseProduct(std::string_view productId) {
  std::string id(productId);
  // Noted before the pending check, so refused requests are listed too.
  requests_.push_back(id);
  if (pending()) {
    engine_.log().warning("purchasing: \"" + id + "\" refused, \"" + pendingProduct_ + "\" is still waiting for an answer");
    // The refusal leaves the waiting product and its dialog alone, and reaches the handlers
    // through endFrame like any other outcome.
    due_.push_back({id, PurchaseAnswer::Fail});
    return;
  }
  // Has to be set before answer() is called, which does nothing while no product is pending.
  pendingProduct_ = id;
  if (!answers.empty()) {
    PurchaseAnswer a = answers.front();
    answers.pop_front();
    answer(a);
    return;
  }
  openDialog(id);
}

bool Purchasing::dialogOpen() const { return bool(dialog_); }

void Purchasing::answer(PurchaseAnswer a) {
  if (!pending()) return;
  // The product is copied into the outcome before it is cleared. Once cleared, a second click is
  // ignored and a new purchase may start, even though this outcome is not delivered yet.
  due_.push_back({pendingProduct_, a});
  pendingProduct_.clear();
  closeDialog();
}

void Purchasing::openDialog(const std::string& product) {
  Engine& e = engine_;
  GameObject* root = e.createObject("PurchaseDialog");
  root->addComponent<Canvas>()->sortOrder = kDialogSortOrder;
  e.dontDestroyOnLoad(root);  // a scene change does not take the store's dialog away
  dialog_ = root;

  GameObject* shade = uiObject(e, "Shade", root, {0, 0}, {1, 1}, {}, {});
  shade->addComponent<Image>()->color = Color(0, 0, 0, 0.6f);  // catches every click beneath

  GameObject* panel = uiObject(e, "Panel", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {620, 340});
  auto* bg = panel->addComponent<Image>();
  bg->sprite = "ui_panel";
  bg->color = Color(0.97f, 0.97f, 1.0f);

  auto title = titles.find(product);
  // "no_ads" is in the catalogue and reads "Remove ads?"; an id without a title, say "gems", reads
  // Buy "gems"?
  label(e, "Title", panel, title != titles.end() ? title->second + "?" : "Buy \"" + product + "\"?", 38, {0, 95}, {580, 60},
        Color(0.12f, 0.14f, 0.22f));
  auto price = prices.find(product);
  label(e, "Price", panel, price != prices.end() ? price->second : std::string("Store purchase"), 28, {0, 30}, {580, 44},
        Color(0.3f, 0.32f, 0.4f));

  // Buttons are 250 wide and centred at x -140 and 140, so they span -265 to -15 and 15 to 265: a
  // gap of 30, inside the panel's half width of 310.
  auto button = [&](const char* name, const char* text, float x, Color color, PurchaseAnswer a) {
    GameObject* b = uiObject(e, name, panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, -90}, {250, 90});
    auto* img = b->addComponent<Image>();
    img->sprite = "ui_button";
    img->color = color;
    // The listener outlives this function, so it takes `a` by value; a reference would dangle by
    // the time of the click.
    b->addComponent<Button>()->onClick.addListener([this, a] { answer(a); });
    GameObject* l = uiObject(e, "Label", b, {0, 0}, {1, 1}, {}, {});
    auto* t = l->addComponent<Text>();
    t->text = text;
    t->fontSize = 34;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color::white();
  };
  button("Buy", "Buy", -140, Color(0.2f, 0.72f, 0.3f), PurchaseAnswer::Confirm);
  button("Cancel", "Cancel", 140, Color(0.78f, 0.3f, 0.28f), PurchaseAnswer::Cancel);
  engine_.log().info("purchasing: asking the player to confirm \"" + product + "\"");
}

void Purchasing::closeDialog() {
  // There is no dialog when the answer came from the queue, so a null here is normal.
  if (GameObject* d = dialog_.get()) engine_.destroy(d);
  dialog_ = nullptr;
}

int Purchasing::addPurchaseSucceeded(Handler h) {
  // Both events draw on one counter, so no token is used twice. The maps are sorted by token, so
  // handlers run in the order they were added.
  int t = nextToken_++;
  succeeded_[t] = std::move(h);
  return t;
}
void Purchasing::removePurchaseSucceeded(int token) { succeeded_.erase(token); }
int Purchasing::addPurchaseFailed(Handler h) {
  int t = nextToken_++;
  failed_[t] = std::move(h);
  return t;
}
void Purchasing::removePurchaseFailed(int token) { failed_.erase(token); }

Subscription Purchasing::subscribePurchaseSucceeded(Handler h) {
  int token = addPurchaseSucceeded(std::move(h));
  // The weak pointer expires with the module, and `this` is touched only after the lock succeeds;
  // ending a subscription later does nothing.
  return Subscription([this, alive = std::weak_ptr<int>(alive_), token] {
    if (alive.lock()) removePurchaseSucceeded(token);
  });
}

Subscription Purchasing::subscribePurchaseFailed(Handler h) {
  int token = addPurchaseFailed(std::move(h));
  return Subscription([this, alive = std::weak_ptr<int>(alive_), token] {
    if (alive.lock()) removePurchaseFailed(token);
  });
}

void Purchasing::raise(std::map<int, Handler>& event, const std::string& arg) {
  // A handler may remove itself or others while it runs: work on a copy, skip the removed.
  auto now = event;
  // A handler added during the loop is not in the copy and first hears the next outcome. Empty
  // functions are skipped, since calling one throws.
  for (auto& [token, h] : now)
    if (event.count(token) && h) h(arg);
}

void Purchasing::endFrame() {
  if (due_.empty()) return;
  std::vector<Outcome> due;
  // A handler may start another purchase, which appends to `due_`. Swapping first keeps this
  // loop's iterators valid and leaves the new outcome for the next endFrame.
  due.swap(due_);
  for (const Outcome& o : due) {
    switch (o.answer) {
      case PurchaseAnswer::Confirm:
        engine_.prefs().addPurchase(o.product);
        engine_.log().info("purchasing: \"" + o.product + "\" bought");
        raise(succeeded_, o.product);
        break;
      case PurchaseAnswer::Cancel:
        engine_.log().info("purchasing: \"" + o.product + "\" cancelled");
        // Cancel and Fail share one event and pass a text instead of the product id, so the text
        // is all that tells them apart.
        raise(failed_, cancelText);
        break;
      case PurchaseAnswer::Fail:
        engine_.log().info("purchasing: \"" + o.product + "\" failed");
        raise(failed_, failText);
        break;
    }
  }
}

}  // namespace sx
