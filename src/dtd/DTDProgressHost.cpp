/*
 * Defines the DTD parse's replaceable clock, which is Ticks by default.
 */
#include "dtd/DTDProgressHost.h"

#include "platform/runtime/RuntimeHost.h"

namespace Dtd {

Integer (*ParseClock)() = Ticks;

}  // namespace Dtd
