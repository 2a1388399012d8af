// Sets a flag for a scope and clears it on every way out, exceptions included.
#pragma once

#include "platform/runtime/Types.h"

class FlagScope {
 public:
  explicit FlagScope(Boolean& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  Boolean& flag_;
};
