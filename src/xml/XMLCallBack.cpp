/*
 * Each Send operation forwards to its protected event, and the events' defaults here do nothing.
 */
#include "xml/XMLCallBack.h"

void XMLCallBack::SendParseProgress(Integer done, Integer total, const Tessel& message) {
  ParseProgress(done, total, message);
}
void XMLCallBack::SendStartParse() { StartParse(); }
void XMLCallBack::SendEndParse() { EndParse(); }
void XMLCallBack::SendEndRender() { EndRender(); }
void XMLCallBack::SendRenderProgress(Integer done, Integer total, const Tessel& message) {
  RenderProgress(done, total, message);
}
void XMLCallBack::SendStartRender() { StartRender(); }

Integer XMLCallBack::PercentDone(Integer done, Integer total) {
  if (total <= 0 || done <= 0) return 0;
  if (done >= total) return 100;
  // The 64-bit product keeps done * 100 from overflowing; 1 of 3 gives 33, truncated.
  return static_cast<Integer>(static_cast<Int64>(done) * 100 / total);
}

void XMLCallBack::ParseProgress(Integer, Integer, const Tessel&) {}
void XMLCallBack::RenderProgress(Integer, Integer, const Tessel&) {}
