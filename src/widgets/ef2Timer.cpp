/*
 * When the typing pause runs out, the owning field takes its snapshot.
 */
#include "widgets/ef2Timer.h"

#include "widgets/editfield2.h"

void ef2Timer::Event_Action() {
  if (owner) owner->AddToCache();
}
