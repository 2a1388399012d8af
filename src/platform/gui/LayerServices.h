// Connects the application object to the layer's services: the run time's
// MsgBox goes through the dialog seam, its yield to the cooperative threads,
// menu shortcuts are matched before any widget sees the key, and the desktop
// file services are installed. Call once, right after the application object
// is made (before windows open).
#pragma once

class Application;

void ConnectLayerServices(Application& app);
