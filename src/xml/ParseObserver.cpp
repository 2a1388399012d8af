/*
 * The Send methods forward each parse or render event to its hook, and the progress hooks do
 * nothing by default. PercentDone turns a count into a clamped percentage. RenderProgressPacer
 * wraps an optional observer and, between Start and End, sends render progress only once Ticks
 * passes a deadline.
 */
#include "xml/ParseObserver.h"

#include "platform/runtime/RuntimeHost.h"

void ParseObserver::SendParseProgress(Integer done, Integer total, const Tessel& message) {
  ParseProgress(done, total, message);
}
void ParseObserver::SendStartParse() { StartParse(); }
void ParseObserver::SendEndParse() { EndParse(); }
void ParseObserver::SendEndRender() { EndRender(); }
void ParseObserver::SendRenderProgress(Integer done, Integer total, const Tessel& message) {
  RenderProgress(done, total, message);
}
void ParseObserver::SendStartRender() { StartRender(); }

Integer ParseObserver::PercentDone(Integer done, Integer total) {
  if (total <= 0 || done <= 0) return 0;
  if (done >= total) return 100;
  // The count is widened to Int64 so that done * 100 cannot overflow Integer; 1 of 3 gives 33.
  return static_cast<Integer>(static_cast<Int64>(done) * 100 / total);
}

void ParseObserver::ParseProgress(Integer, Integer, const Tessel&) {}
void ParseObserver::RenderProgress(Integer, Integer, const Tessel&) {}

void RenderProgressPacer::Start() {
  if (!sink_) return;
  sink_->SendStartRender();
  // The first report waits three quarters of TicksPerUpdate, and each later one a full
  // TicksPerUpdate.
  deadline_ = Ticks() + 0.75 * sink_->TicksPerUpdate;
}

void RenderProgressPacer::Look() {
  // counter_ is reset on every Look, whether or not a report goes out.
  counter_ = 0;
  if (!sink_ || Ticks() <= deadline_) return;
  // The report carries no counts and an empty message.
  sink_->SendRenderProgress(0, 0, Tessel::New());
  deadline_ = Ticks() + static_cast<double>(sink_->TicksPerUpdate);
}

void RenderProgressPacer::End() {
  if (sink_) sink_->SendEndRender();
}
