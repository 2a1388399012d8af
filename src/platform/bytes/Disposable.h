// Disposable: objects whose links must be broken explicitly (trees with parent links,
// scanners holding texts). Test for it with dynamic_cast / IsA<Disposable>.
#pragma once

class Disposable {
 public:
  virtual ~Disposable() = default;
  virtual void Dispose() = 0;
};
