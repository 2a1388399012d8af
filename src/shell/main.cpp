// The arbolet executable. A command-line run ("--validate", "--validate-text", "--help",
// an unknown option) is answered here by a program that loads no GUI library, so a run
// that opens no window does not pay for loading them. Anything else becomes the window
// program that stands beside this executable, in this same process (its id stays the one
// the caller knows), with the C library told to back its large blocks with huge pages.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "validation/ValidationCommandLine.h"

namespace {

const char kWindowProgram[] = "arbolet-window";

// The folder of this executable, with its trailing slash; empty when it cannot be told.
std::string OwnFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  const std::string path(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The C library's setting for the window program: large blocks (the source view's text, the
// tree's slabs) backed by huge pages, so that their first touch costs a fault per 2 MB rather
// than per 4 KB. Settings of the caller's own come after it and so take precedence.
void AskForHugePages() {
  const char kSetting[] = "glibc.malloc.hugetlb=1";
  const char* own = std::getenv("GLIBC_TUNABLES");
  std::string value = kSetting;
  if (own && *own) value.append(":").append(own);
  ::setenv("GLIBC_TUNABLES", value.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && ValidationCommandLine::Wanted(argv[1])) {
    const int status = ValidationCommandLine::Run(argc, argv);
    // The answers are out: the process ends without tearing down what it built (the tables,
    // the DTD, the converters), which nothing would read again.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  const std::string window = OwnFolder() + kWindowProgram;
  AskForHugePages();
  ::execv(window.c_str(), argv);
  std::fprintf(stderr, "arbolet: the window program %s cannot be started: %s\n", window.c_str(),
               std::strerror(errno));
  return 127;
}
