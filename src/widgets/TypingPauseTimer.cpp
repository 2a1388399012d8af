/*
 * Passes the timer's firing on to the owning text field's AddToCache; nothing happens when no
 * owner is set.
 */
#include "widgets/TypingPauseTimer.h"

#include "widgets/TextField.h"

void TypingPauseTimer::Event_Action() {
  if (owner) owner->AddToCache();
}
