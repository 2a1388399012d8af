/*
 * Defines the shared drag-origin control, which starts out nil.
 */
#include "services/AppEditorModuleDrag.h"

namespace AppEditorModule {

Ref<Control> DragFrom;

}  // namespace AppEditorModule
