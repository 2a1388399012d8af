// XMLResourceLocator: what the XML layer knows of a file reference of the file-access layer
// (a file, a path or a "file://" URL). The XML layer only carries such references: in an
// error record, or as the answer of XmlTables::GetResource.
// The operations are those of every locator; the defaults answer as a locator that
// reaches nothing (the file-access layer's FileResourceLocator implements them all).
#pragma once

#include "platform/runtime/Date.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

class XMLResourceLocator : public RefObject {
 public:
  ~XMLResourceLocator() override = default;

  // The kind of access ("file" for files).
  virtual Tessel AccessType() { return Tessel(""); }
  virtual Boolean IsReadable() { return false; }
  // Drops the locator's references.
  virtual void Dispose() {}
  virtual Ref<Date> ModifiedDate() { return nullptr; }
  // The content as UTF-8.
  virtual Tessel Read() { return Tessel(""); }
  virtual Boolean Equals(const Ref<XMLResourceLocator>& other) {
    (void)other;
    return false;
  }
  virtual Tessel Name() { return Tessel(""); }
  // The underlying resource.
  virtual Ref<RefObject> Resource() { return nullptr; }
  // A new locator for ref taken relative to this one.
  virtual Ref<XMLResourceLocator> DirChange(const Tessel& ref) {
    (void)ref;
    return nullptr;
  }
  // The path text.
  virtual Tessel URL() { return Tessel(""); }
  virtual Boolean Write(const Tessel& data) {
    (void)data;
    return false;
  }
  virtual Boolean WriteAppend(const Tessel& data) {
    (void)data;
    return false;
  }
  virtual Boolean ModifiedEquals(const Ref<XMLResourceLocator>& other) {
    (void)other;
    return false;
  }
  virtual Boolean IsDir() { return false; }
  virtual Boolean Exists() { return false; }
};

using XMLResourceLocatorRef = Ref<XMLResourceLocator>;
