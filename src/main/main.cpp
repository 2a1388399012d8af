// The arbolet executable.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "validation/ValidationCommandLine.h"

int main(int argc, char** argv) {
  // "--validate PATH..." and "--validate-text" ask for verdicts without a window.
  if (argc >= 2 && ValidationCommandLine::Wanted(argv[1])) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return ValidationCommandLine::Run(args, std::cin, std::cout, std::cerr);
  }
  std::printf("Arbolet: the document window is not built yet; nothing to show (%d file(s) given).\n",
              argc - 1);
  return 0;
}
