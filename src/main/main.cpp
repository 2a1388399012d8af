// The arbolet executable.
#include "main/Program.h"

int main(int argc, char** argv) { return Program::Run(argc, argv); }
