// LineTypeDetector: tells which line ending a text uses from its first two line
// endings: 0 CR, 1 LF, 2 CR LF, -1 when the two differ; a text without any gets
// the save-lines preference. CR LF counts as one ending (the scanner takes the
// longest key at a position).
#pragma once

#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "platform/bytes/TesselScanner.h"

class LineTypeDetector : public TesselScanner {
 public:
  LineTypeDetector();
  Integer Detect(const Tessel& text);

 private:
  Integer DetectSub();
};
