#include "engine/ui/Graphic.h"

namespace sx {

SX_COMPONENT(Image);
SX_COMPONENT(Text);

}  // namespace sx
