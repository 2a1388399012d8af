// Disposeable: objects whose links must be broken explicitly (trees with parent links,
// scanners holding texts). Test for it with dynamic_cast / IsA<Disposeable>.
#pragma once

class Disposeable {
 public:
  virtual ~Disposeable() = default;
  virtual void Dispose() = 0;
};
