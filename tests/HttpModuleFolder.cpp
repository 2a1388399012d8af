// The tests' programs stand in the test folders of the build, away from the HTTP transfer
// module built at its top: they name that folder to HTTPSocket, which looks there besides.
#include "platform/gui/detail/HttpTransfer.h"

extern "C" const char* ArboletHttpModuleFolderForTests() { return ARBOLET_HTTP_MODULE_BUILD_DIR; }
