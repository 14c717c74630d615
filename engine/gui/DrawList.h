#pragma once
// What the immediate-mode GUI draws in a frame: filled by OnGUI calls, read by the renderer and
// by tests. Entries are reused from frame to frame, so a steady frame allocates nothing.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace sx {

struct DrawCommand {
  enum class Kind { Texture, Label, Box, Button } kind = Kind::Label;
  Rect rect;          // screen pixels of the 1280x720 reference, origin top-left as OnGUI uses
  std::string text;   // label text, or texture name
  Color color = Color::white();
  int fontSize = 0;   // 0: the default size
};

class DrawList {
public:
  void clear() { size_ = 0; }
  void drawTexture(Rect r, std::string_view texture, Color tint = Color::white()) {
    push(DrawCommand::Kind::Texture, r, texture, tint, 0);
  }
  void label(Rect r, std::string_view text, Color color = Color::white(), int fontSize = 0) {
    push(DrawCommand::Kind::Label, r, text, color, fontSize);
  }
  void box(Rect r, std::string_view text = {}, Color color = Color::white()) { push(DrawCommand::Kind::Box, r, text, color, 0); }

  size_t size() const { return size_; }
  const DrawCommand& operator[](size_t i) const { return items_[i]; }
  const DrawCommand* begin() const { return items_.data(); }
  const DrawCommand* end() const { return items_.data() + size_; }
  // First label or texture whose text contains the fragment, or null.
  const DrawCommand* findText(std::string_view fragment) const {
    for (size_t i = 0; i < size_; ++i)
      if (items_[i].text.find(fragment) != std::string::npos) return &items_[i];
    return nullptr;
  }

private:
  void push(DrawCommand::Kind k, Rect r, std::string_view text, Color c, int fontSize) {
    if (size_ == items_.size()) items_.emplace_back();
    DrawCommand& d = items_[size_++];
    d.kind = k;
    d.rect = r;
    d.text.assign(text.data(), text.size());
    d.color = c;
    d.fontSize = fontSize;
  }
  std::vector<DrawCommand> items_;
  size_t size_ = 0;
};

}  // namespace sx
