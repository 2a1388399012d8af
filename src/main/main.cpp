// The arbolet executable.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argv;
  std::printf("Arbolet: the document window is not built yet; nothing to show (%d file(s) given).\n",
              argc - 1);
  return 0;
}
