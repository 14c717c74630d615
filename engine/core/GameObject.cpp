#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"

namespace sx {

// The transform is wired by hand rather than through addComponent, so componentAdded is not called
// for it and transform_ is valid from construction on.
GameObject::GameObject(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine) {
  auto t = std::make_unique<Transform>();
  t->gameObject_ = this;
  t->type_ = &TypeInfo::of<Transform>();
  transform_ = t.get();
  components_.push_back(std::move(t));
}

// Children are owned by the engine's list; they go first when a tree is destroyed. Components go
// last-added first, so the transform (always the first) outlives every other component.
GameObject::~GameObject() {
  while (!components_.empty()) components_.pop_back();
}

ObjectTag& ObjectTag::operator=(std::string_view t) {
  if (value_ == t) return *this;
  // The one it had, in storage kept for it: a tag written in play allocates nothing.
  thread_local std::string old;
  old.assign(value_);
  value_.assign(t);
  owner_->engine().tagChanged(owner_, old);
  return *this;
}

bool GameObject::activeInHierarchy() const {
  if (template_) return false;
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject()->activeSelf_) return false;
  return true;
}

void GameObject::setActive(bool on) {
  if (on == activeSelf_) return;
  // Read before the flag changes, since afterwards the old state is lost. Under an inactive parent
  // it is false whichever way the flag flips.
  bool was = activeInHierarchy();
  activeSelf_ = on;
  engine_->objectActiveChanged(this, was);
}

std::string GameObject::path() const {
  std::string p;
  pathInto(p);
  return p;
}

const std::string& GameObject::logPath() const {
  thread_local std::string kept;  // engines on other threads (tests) keep their own
  pathInto(kept);
  return kept;
}

// Measures first, then fills from the back, because the walk runs from leaf to root. For
// "Canvas/Panel" the length is 12: "Panel" goes at 7, the slash at 6 and "Canvas" at 0, where no
// further slash is written.
void GameObject::pathInto(std::string& out) const {
  size_t length = name.size();
  for (const Transform* t = transform_->parent(); t; t = t->parent()) length += t->gameObject()->name.size() + 1;
  out.resize(length);
  size_t end = length;
  for (const Transform* t = transform_; t; t = t->parent()) {
    const std::string& n = t->gameObject()->name;
    end -= n.size();
    out.replace(end, n.size(), n);
    if (end > 0) out[--end] = '/';
  }
}

Component* GameObject::addComponent(const TypeInfo& type) {
  if (!type.create) return nullptr;
  // An object has one transform, so asking for another returns the existing one.
  if (&type == &TypeInfo::of<Transform>()) return transform_;
  std::unique_ptr<Component> c(type.create());
  c->gameObject_ = this;
  c->type_ = &type;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  engine_->componentAdded(raw);
  return raw;
}

int GameObject::sendMessage(std::string_view op, const Value& arg) {
  int id = findName(op);
  if (id < 0) return 0;  // no class declares an operation of that name
  int received = 0;
  // Index loop: a receiver may add components.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyQueued_) continue;
    const OpBase* o = c->type_->op(id);
    if (!o) continue;
    if (o->call(c->type_->self(c), c, arg) == CallResult::BadArgument)
      engine_->log().warning("message " + std::string(op) + " given " + describeValue(arg) + ", which " +
                                 c->type_->name + "." + o->name + " does not take",
                             path());
    // A component that rejected the argument still counts as a receiver.
    ++received;
  }
  return received;
}

int GameObject::broadcastMessage(std::string_view op, const Value& arg) {
  int n = sendMessage(op, arg);
  // Copied, so a receiver that changes this child list cannot upset the loop.
  std::vector<Transform*> kids = transform_->children();
  for (Transform* c : kids) n += c->gameObject()->broadcastMessage(op, arg);
  return n;
}

void GameObject::parentChanged(bool wasActive) {
  engine_->rootsChanged();
  engine_->objectActiveChanged(this, wasActive);
}

}  // namespace sx
