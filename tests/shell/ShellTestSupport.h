// The application object's tests share the services' fixture (AppTestSupport.h); their
// binary's application object is the program's own class.
#pragma once

#include "services/AppTestSupport.h"
#include "shell/EditorApp.h"

namespace apptest {

// The test binary's application object (made before any test runs, registered only by
// the tests that go through start-up).
EditorApp& TheMain();

}  // namespace apptest
