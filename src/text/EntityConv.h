// Entity maps: conversion of text between native characters and entity references by
// maps loaded from the entities files of a folder (".asc" files beginning "VMKO ISO").
// EntConvSub is one map; EntityConv is the named set of maps, whose entry 0 is the nil
// conversion: plain XML escaping.
//
// The map text (after the magic): lines separated by CR, LF or CR LF; each line is
//   <native text> &<name1>;[ &<name2>;][ <flag>]
// where name2 is an alias of the same native text and the one-byte flag "e" (either case)
// limits the line to native -> entity, "n" to entity -> native. Lines that do not follow
// this (no reference after the first space, an empty native text or name) are passed over.
#pragma once

#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "xml/XMLEntities.h"

class EntConvSub : public RefObject {
 public:
  // The nil conversion: native -> entity escapes "&", "<" and ">"; entity -> native
  // decodes the five predefined references and numeric character references.
  EntConvSub();

  // The native -> entity map; its own reference -> text side serves RecipEntityToNative.
  Ref<XMLEntities> ConvNativeToEntity;
  Ref<XMLEntities> ConvEntityToNative;
  // True once LoadString has run to its end.
  Boolean EntityMapBuilt = false;

  virtual String EntityToNative(const String& text);
  virtual String NativeToEntity(const String& text);
  // Replaces both maps by those of a map text.
  virtual void LoadString(const String& text);
  // The inverse of NativeToEntity: the native -> entity map read backwards.
  virtual String RecipEntityToNative(const String& text);
};

class EntityConv : public RefObject {
 public:
  EntityConv() { ClearData(); }

  // The maps and their names, parallel; entry 0 is the nil conversion with the empty name.
  Array<Ref<EntConvSub>> Convs;
  Array<String> ConvNames;

  // The nil conversion plus one map per entities file directly inside folder, in the
  // folder's order, each named after its file without the suffix. Files that cannot be
  // read, lack the suffix "asc" or the magic are passed over.
  virtual void LoadFol(const Ref<FileRef>& folder);
  // Builds a map from a map text and appends it under name.
  virtual void LoadString(const String& text, const String& name);
  // Only the nil conversion is left.
  virtual void ClearData();
  // The last-loaded map of that name (letter case ignored), else the nil conversion.
  virtual Ref<EntConvSub> GetConv(const String& name);
  virtual Ref<EntConvSub> GetNilConv();
  // The index of a loaded map (the same object); -1 for the nil conversion and for a map
  // not in the set.
  virtual Integer GetNumOfConv(const Ref<EntConvSub>& conv);
};
