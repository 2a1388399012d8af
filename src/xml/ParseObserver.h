// ParseObserver: the progress sink of long parses, renders and validations. A worker that
// is given a sink calls its Send operations; each raises the matching event, a virtual
// method that the owner overrides (the default does nothing).
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

class ParseObserver : public RefObject {
 public:
  // Least number of ticks (1/60 s) between two progress reports.
  Integer TicksPerUpdate = 0;
  // A message an owner may keep with the sink; no reporter reads it.
  Tessel UpdateMsg;

  virtual void SendParseProgress(Integer done, Integer total, const Tessel& message);
  virtual void SendStartParse();
  virtual void SendEndParse();
  virtual void SendEndRender();
  virtual void SendRenderProgress(Integer done, Integer total, const Tessel& message);
  virtual void SendStartRender();

  // The share of done in total as a whole percentage, 0 to 100. A total of 0 or less
  // (a render reports 0 of 0) gives 0 instead of a division by zero.
  static Integer PercentDone(Integer done, Integer total);

 protected:
  // Events.
  virtual void ParseProgress(Integer done, Integer total, const Tessel& message);
  virtual void EndParse() {}
  virtual void StartParse() {}
  virtual void StartRender() {}
  virtual void RenderProgress(Integer done, Integer total, const Tessel& message);
  virtual void EndRender() {}
};

using ParseObserverRef = Ref<ParseObserver>;

// A render's reports to its sink, as the tree writers make them: Start, then Node for every
// node written (a look at the tick counter every stride nodes, a progress report at most once
// per the sink's TicksPerUpdate), then End. Nothing without a sink.
class RenderProgressPacer {
 public:
  RenderProgressPacer(const ParseObserverRef& sink, Integer stride) : sink_(sink), stride_(stride) {}
  void Start();
  void Node() {
    if (++counter_ >= stride_) Look();
  }
  void End();

 private:
  void Look();
  const ParseObserverRef& sink_;
  const Integer stride_;
  Integer counter_ = 0;
  double deadline_ = 0;
};
