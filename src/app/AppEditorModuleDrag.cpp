/*
 * Defines the module-wide DragFrom control reference that other files share.
 */
#include "app/AppEditorModuleDrag.h"

namespace AppEditorModule {

Ref<Control> DragFrom;

}  // namespace AppEditorModule
