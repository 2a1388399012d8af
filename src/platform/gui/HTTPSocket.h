// An asynchronous HTTP client: Get returns at once, and the page arrives later
// from the event loop as the PageReceived event (any HTTP status, error pages
// included); a request that ends without a page (refused, unknown host, time
// limit) raises Error instead. A socket is a control without a widget, so a
// window can own it like its other controls.
#pragma once

#include <QWidget>  // Control.h holds a QPointer<QWidget>
#include <functional>
#include <vector>

#include "platform/gui/Control.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

// The header lines of a reply, in order.
class InternetHeaders : public RefObject {
 public:
  Integer Count() const { return static_cast<Integer>(lines_.size()); }
  String Name(Integer index) const;
  String Value(Integer index) const;
  // The value of the first header of that name (letter case ignored); empty when none.
  String Value(const String& name) const;
  void AppendHeader(const String& name, const String& value) { lines_.emplace_back(name, value); }

 private:
  std::vector<std::pair<String, String>> lines_;
};

class HTTPSocket : public Control {
 public:
  HTTPSocket();
  ~HTTPSocket() override;

  // Starts a GET of url; a request still pending on this socket is dropped.
  void Get(const String& url);
  // Starts a GET of url once milliseconds have passed in the event loop, as Get; until then
  // the request is pending (IsBusy), and Get, GetAfter and Disconnect drop it.
  void GetAfter(const String& url, Integer milliseconds);
  // Drops the pending request, if any; no event follows for it.
  void Disconnect();
  bool IsBusy() const;
  // Sent with the next requests.
  void SetRequestHeader(const String& name, const String& value);
  // Seconds before a pending request fails with Error; 0 for the desktop's default.
  Integer TimeOut = 60;
  // The code of the last failure: 0 none, 102 lost connection or refused,
  // 103 host not found, 104 time limit, 105 other network failure.
  Integer LastErrorCode() const { return lastError_; }

  virtual void Event_PageReceived(const String& url, Integer httpStatus, const Ref<InternetHeaders>& headers,
                                  const String& content);
  virtual void Event_Error(Integer code);
  std::function<void(const String& url, Integer httpStatus, const Ref<InternetHeaders>& headers,
                     const String& content)>
      onPageReceived;
  std::function<void(Integer code)> onError;

 private:
  class Impl;
  Impl* impl_;
  Integer lastError_ = 0;
};

namespace System::Network {
// Whether the computer has a network connection besides loopback.
bool IsConnected();
// Replaces the answer of IsConnected (nullptr restores the desktop's), for tests.
void SetIsConnectedHook(std::function<bool()> hook);
}  // namespace System::Network
