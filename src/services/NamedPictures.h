// The program's small pictures: node-kind icons of the document tree, tool button faces,
// the tree list's disclosure triangles and drop marker, and the pop-up button's triangle.
// Each is a file of the shipped "pictures" folder, <stem>.svg or <stem>.png, reached through
// the accessor named after it. An accessor loads its file on first use, makes white
// transparent and keeps the picture for the rest of the run (Application::ReleaseKept
// drops it), so every caller gets the very same object (callers compare pictures by
// identity). While a file is missing or cannot be read the accessor answers nil and looks
// again on the next call.
#pragma once

#include "platform/gui/Picture.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

Ref<Picture> piccomment();
Ref<Picture> picdelete();
Ref<Picture> picelement();
Ref<Picture> picpi();
Ref<Picture> pictext();
Ref<Picture> piccdata();
Ref<Picture> picExclamEle();
Ref<Picture> picemptyelement();
Ref<Picture> picduplicate();
Ref<Picture> pictick();
Ref<Picture> triangleclosed();
Ref<Picture> triangleexpanded();
Ref<Picture> picswitchele();
Ref<Picture> picclean();
Ref<Picture> picdragmarker();
Ref<Picture> picfind();
Ref<Picture> picnewproperty();
Ref<Picture> picsave();
Ref<Picture> PicViewObj();
Ref<Picture> PicViewText();
Ref<Picture> PicSelectInsertedTrue();
Ref<Picture> PicSelectInsertedFalse();
Ref<Picture> picKeyentity();
Ref<Picture> PicKeynative();
Ref<Picture> PicViewInBrowser();
Ref<Picture> PicInsertInAbove();
Ref<Picture> PicInsertInBelow();
Ref<Picture> PicInsertOutAbove();
Ref<Picture> PicInsertOutBelow();
Ref<Picture> PicSmallBlackTri();
Ref<Picture> PicMapEnts();
Ref<Picture> PicScriptRun();
Ref<Picture> PicUTFFormat();
Ref<Picture> PicDownArrow();
Ref<Picture> PicUpArrow();

namespace NamedPictures {

// The accessor's name and its file stem, in the catalogue's order.
struct Entry {
  const char* accessor;
  const char* stem;
  Ref<Picture> (*get)();
};
extern const Entry kCatalogue[35];

// The shipped pictures folder; nil when the program has no data folder.
Ref<FileRef> Folder();

// Loads <stem>.svg, else <stem>.png, from the pictures folder; nil when neither reads.
// Made transparent-white. Used by the accessors; each call loads anew.
Ref<Picture> Load(const char* stem);

// Whether the shipped pictures load; when they do not, one line on the error output says
// where they were looked for and how to point the program at them (start-up checks).
Boolean ShippedPicturesLoad();

}  // namespace NamedPictures
