// Run-time exceptions: the framework's error kinds, thrown as C++ exceptions.
// Event handlers catch RuntimeException at their top and report
// KindName() + " exception in: " + a context label.
#pragma once

#include <stdexcept>
#include <string>

class RuntimeException : public std::runtime_error {
 public:
  explicit RuntimeException(const std::string& message = std::string())
      : std::runtime_error(message) {}
  // The kind as the reports name it: "NilObject", "OutOfBounds", ...
  virtual const char* KindName() const { return "Runtime"; }
  // The message given when the exception was made (may be empty).
  std::string Message() const { return what(); }
};

#define ARBOLET_RUNTIME_KIND(Name, Kind)                                          \
  class Name : public RuntimeException {                                          \
   public:                                                                        \
    explicit Name(const std::string& message = std::string())                     \
        : RuntimeException(message) {}                                            \
    const char* KindName() const override { return Kind; }                        \
  };

ARBOLET_RUNTIME_KIND(NilObjectException, "NilObject")
ARBOLET_RUNTIME_KIND(OutOfBoundsException, "OutOfBounds")
ARBOLET_RUNTIME_KIND(StackOverflowException, "StackOverflow")
ARBOLET_RUNTIME_KIND(IllegalCastException, "IllegalCast")
ARBOLET_RUNTIME_KIND(TypeMismatchException, "TypeMismatch")
ARBOLET_RUNTIME_KIND(UnsupportedFormatException, "UnsupportedFormat")
ARBOLET_RUNTIME_KIND(IOException, "IO")

#undef ARBOLET_RUNTIME_KIND
