// The disclosure triangles and the drop marker of the tree list, drawn here until the
// application's named pictures supply them. Each is made once, white transparent, and
// kept for the life of the process.
#pragma once

#include "platform/gui/Picture.h"
#include "platform/runtime/Ref.h"

namespace TreeListPictures {

// A collapsed row's triangle, pointing right.
Ref<Picture> triangleclosed();
// An expanded row's triangle, pointing down.
Ref<Picture> triangleexpanded();
// The marker of the row that receives a drop.
Ref<Picture> picdragmarker();

}  // namespace TreeListPictures
