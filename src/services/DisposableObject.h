// An object that takes part in the dispose protocol: windows and their controls hold each
// other in cycles of counted references, and a closing window breaks them by having
// Disposal::DisposeObject call Dispose on every such object it owns. Dispose drops
// the references the object holds and disposes what it owns. The classes that implement
// it: the tree find manager of a document window, the picture button, the tree list and
// its scroll bar, the holder palette and its contextual menu, the picture canvas, the
// tool-tip manager, the list box, the text field and WindowObjectDisposer. Nothing else
// (the node model's Dispose in particular) is reached through the protocol.
#pragma once

class DisposableObject {
 public:
  virtual ~DisposableObject() = default;
  virtual void Dispose() = 0;
};
