// Small text routines for messages and reports: today's date, a file's name and path, a
// name's suffix and finding text within text.
#pragma once

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

namespace TextRoutines {

// Today in the user's short date form.
String DateString();
// Today in the long date form, a space and the time in the long time form.
String DateStringLong();
// "Name: '<name>'" CR "Path: <path>"; empty for nil.
String FileNameAndPath(const Ref<FileRef>& item);

// The bytes after the last "." of name, case kept; empty when there is none.
String GetSuffix(const Tessel& name);

// find occurs in text (ignoring ASCII letter case unless binary); an empty find matches
// only an empty text, and an empty text matches no other find.
Boolean FixedInStrOrBothNil(const String& text, const String& find, Boolean binary);

}  // namespace TextRoutines
