/*
 * Each firing makes the owning edit field, if any, call AddToCache.
 */
#include "ui/common/ef2Timer.h"

#include "ui/common/editfield2.h"

void ef2Timer::Event_Action() {
  if (owner) owner->AddToCache();
}
