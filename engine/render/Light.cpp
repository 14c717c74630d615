/*
 * Holds only the SX_COMPONENT lines; both classes are defined inline in the header.
 */
#include "engine/render/Light.h"

namespace sx {

SX_COMPONENT(Light);
SX_COMPONENT(RenderSettings);

}  // namespace sx
