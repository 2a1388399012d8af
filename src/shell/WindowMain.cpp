// The window program, arbolet-window: the whole program, started by arbolet for everything
// but its command line (it answers that too when started itself).
#include "shell/Program.h"

int main(int argc, char** argv) { return Program::Run(argc, argv); }
