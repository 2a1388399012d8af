/*
 * Finds the shipped pictures folder under the application data folder and loads each named picture
 * from it as SVG or PNG. Each picture is kept in a slot of its own accessor, so repeated calls
 * answer the same object. A macro generates the accessors; each owns a static Kept<Picture> whose
 * handle Cached fills on the first successful load and retries while empty. ShippedPicturesLoad
 * probes one stem at start-up to report whether the folder can be used. kCatalogue lists every
 * accessor with its stem and function for callers that walk all the pictures.
 */
#include "services/NamedPictures.h"

#include <cstdio>

#include "platform/gui/Application.h"
#include "platform/runtime/StandardFolders.h"

namespace NamedPictures {

Ref<FileRef> Folder() {
  Ref<FileRef> shipped = SpecialFolder::ApplicationData();
  // Nil here only when there is no application data folder or Child answers nil; whether the
  // folder or a file exists is left to Load, which checks each file itself.
  return shipped ? shipped->Child("pictures") : nullptr;
}

Ref<Picture> Load(const char* stem) {
  Ref<FileRef> folder = Folder();
  if (!folder) return nullptr;
  // SVG is tried before PNG, so with both comment.svg and comment.png present the SVG is loaded; a
  // file that exists but does not open falls through to the next ending.
  for (const char* ending : {".svg", ".png"}) {
    Ref<FileRef> file = folder->Child(String(stem) + ending);
    if (!file || !file->Exists()) continue;
    if (Ref<Picture> pic = Picture::Open(file->NativePath())) {
      // Set before the picture is handed out, so the copy kept in an accessor's slot already has
      // it.
      pic->SetTransparent(1);
      return pic;
    }
  }
  return nullptr;
}

Boolean ShippedPicturesLoad() {
  // A fresh Load of "element" stands for the whole set; the loaded picture is discarded and no
  // accessor's slot is filled by this probe.
  if (Load("element")) return true;
  const Ref<FileRef> data = SpecialFolder::ApplicationData();
  // The message names the folder looked in when a data folder exists, else the places searched;
  // the temporary string built for %s lives until fprintf returns.
  std::fprintf(stderr,
               "Arbolet: the program's pictures cannot be loaded: %s. Set ARBOLET_DATA_DIR to the "
               "folder \"data\" that comes with the program.\n",
               data ? ("nothing readable in " + data->NativePath() + "/pictures").c_str()
                    : "no data folder beside the program, above it or where it is installed");
  return false;
}

}  // namespace NamedPictures

namespace {

// One slot per picture: filled once, kept until the run ends (Application::ReleaseKept);
// retried while empty.
Ref<Picture> Cached(Ref<Picture>& slot, const char* stem) {
  // Only a nil slot triggers a load, so a missing file is looked for again on each call, while a
  // found picture is kept without further disk access.
  if (!slot) slot = NamedPictures::Load(stem);
  return slot;
}

}  // namespace

// Each expansion defines one global accessor with its own function-local static, so every picture
// has a separate slot, created on its first call.
#define ARBOLET_NAMED_PICTURE(accessor, stem) \
  Ref<Picture> accessor() {                   \
    static Kept<Picture> slot;                \
    return Cached(slot.handle, stem);         \
  }

ARBOLET_NAMED_PICTURE(piccomment, "comment")
ARBOLET_NAMED_PICTURE(picdelete, "delete")
ARBOLET_NAMED_PICTURE(picelement, "element")
ARBOLET_NAMED_PICTURE(picpi, "pi")
ARBOLET_NAMED_PICTURE(pictext, "text")
ARBOLET_NAMED_PICTURE(piccdata, "cdata")
ARBOLET_NAMED_PICTURE(picExclamEle, "exclamele")
ARBOLET_NAMED_PICTURE(picemptyelement, "emptyelement")
ARBOLET_NAMED_PICTURE(picduplicate, "duplicate")
ARBOLET_NAMED_PICTURE(pictick, "tick")
ARBOLET_NAMED_PICTURE(triangleclosed, "triangleclosed")
ARBOLET_NAMED_PICTURE(triangleexpanded, "triangleexpanded")
ARBOLET_NAMED_PICTURE(picswitchele, "switchele")
ARBOLET_NAMED_PICTURE(picclean, "clean")
ARBOLET_NAMED_PICTURE(picdragmarker, "dragmarker")
ARBOLET_NAMED_PICTURE(picfind, "find")
ARBOLET_NAMED_PICTURE(picnewproperty, "newproperty")
ARBOLET_NAMED_PICTURE(picsave, "save")
ARBOLET_NAMED_PICTURE(PicViewObj, "viewObj")
ARBOLET_NAMED_PICTURE(PicViewText, "viewText")
ARBOLET_NAMED_PICTURE(PicSelectInsertedTrue, "selectinsertedtrue")
ARBOLET_NAMED_PICTURE(PicSelectInsertedFalse, "selectinsertedfalse")
ARBOLET_NAMED_PICTURE(picKeyentity, "keyentity")
ARBOLET_NAMED_PICTURE(PicKeynative, "keynative")
ARBOLET_NAMED_PICTURE(PicViewInBrowser, "viewinbrowser")
ARBOLET_NAMED_PICTURE(PicInsertInAbove, "insertinabove")
ARBOLET_NAMED_PICTURE(PicInsertInBelow, "insertinbelow")
ARBOLET_NAMED_PICTURE(PicInsertOutAbove, "insertoutabove")
ARBOLET_NAMED_PICTURE(PicInsertOutBelow, "insertoutbelow")
ARBOLET_NAMED_PICTURE(PicSmallBlackTri, "smallBlackTri")
ARBOLET_NAMED_PICTURE(PicMapEnts, "mapents")
ARBOLET_NAMED_PICTURE(PicScriptRun, "scriptrun")
ARBOLET_NAMED_PICTURE(PicUTFFormat, "utfformat")
ARBOLET_NAMED_PICTURE(PicDownArrow, "downarrow")
ARBOLET_NAMED_PICTURE(PicUpArrow, "uparrow")

#undef ARBOLET_NAMED_PICTURE

namespace NamedPictures {

// Each entry gives the accessor's name as text, the stem it loads and a pointer to it; the 35
// entries follow the 35 accessors above in the same order.
const Entry kCatalogue[35] = {
    {"piccomment", "comment", piccomment},
    {"picdelete", "delete", picdelete},
    {"picelement", "element", picelement},
    {"picpi", "pi", picpi},
    {"pictext", "text", pictext},
    {"piccdata", "cdata", piccdata},
    {"picExclamEle", "exclamele", picExclamEle},
    {"picemptyelement", "emptyelement", picemptyelement},
    {"picduplicate", "duplicate", picduplicate},
    {"pictick", "tick", pictick},
    {"triangleclosed", "triangleclosed", triangleclosed},
    {"triangleexpanded", "triangleexpanded", triangleexpanded},
    {"picswitchele", "switchele", picswitchele},
    {"picclean", "clean", picclean},
    {"picdragmarker", "dragmarker", picdragmarker},
    {"picfind", "find", picfind},
    {"picnewproperty", "newproperty", picnewproperty},
    {"picsave", "save", picsave},
    {"PicViewObj", "viewObj", PicViewObj},
    {"PicViewText", "viewText", PicViewText},
    {"PicSelectInsertedTrue", "selectinsertedtrue", PicSelectInsertedTrue},
    {"PicSelectInsertedFalse", "selectinsertedfalse", PicSelectInsertedFalse},
    {"picKeyentity", "keyentity", picKeyentity},
    {"PicKeynative", "keynative", PicKeynative},
    {"PicViewInBrowser", "viewinbrowser", PicViewInBrowser},
    {"PicInsertInAbove", "insertinabove", PicInsertInAbove},
    {"PicInsertInBelow", "insertinbelow", PicInsertInBelow},
    {"PicInsertOutAbove", "insertoutabove", PicInsertOutAbove},
    {"PicInsertOutBelow", "insertoutbelow", PicInsertOutBelow},
    {"PicSmallBlackTri", "smallBlackTri", PicSmallBlackTri},
    {"PicMapEnts", "mapents", PicMapEnts},
    {"PicScriptRun", "scriptrun", PicScriptRun},
    {"PicUTFFormat", "utfformat", PicUTFFormat},
    {"PicDownArrow", "downarrow", PicDownArrow},
    {"PicUpArrow", "uparrow", PicUpArrow},
};

}  // namespace NamedPictures
