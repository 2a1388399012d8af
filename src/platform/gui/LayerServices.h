// Connects the application object to the layer's services: the run time's
// MsgBox goes through the dialog seam, the work that worker threads post to the
// main thread runs at the top of the event loop, menu shortcuts are matched before
// any widget sees the key, and the desktop file services are installed (the main
// thread's host). Call once, on the main thread, right after the application object
// is made (before windows open).
#pragma once

class Application;

void ConnectLayerServices(Application& app);
