// The program's file types, registered once at start-up before any file is created or
// offered in a dialog; afterwards they are named by their names.
#pragma once

namespace AppFileTypes {

// "pref" (the preference file), "Arbolet Document", "Arbolet Holder", "text", "any" and
// "Applications", in this order.
void RegisterFileTypes();

}  // namespace AppFileTypes
