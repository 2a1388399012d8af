// The settings the tree and list tests draw with, set afresh before each test: the default
// colours and an installed font at a fixed size, so that measured positions are exact.
#pragma once

#include <cstdlib>

#include "GuiTestSupport.h"
#include "services/Settings.h"
#include "services/EditorAppCore.h"
#include "platform/desktop/ThemeSounds.h"
#include "xml/XML_Constants.h"

namespace guitest {

inline void ResetListLook() {
  App();
  setenv("ARBOLET_DATA_DIR", ARBOLET_DATA_DIR, 1);
  EditorAppCore::DefaultColors();
  Settings::MainTextFont = "DejaVu Sans";
  Settings::MainTextSize = 11;
}

// The list look, and a document tree that shows text, attributes and comments, ignores
// white space and plays no sound.
inline void ResetDocumentTreeLook() {
  ResetListLook();
  XML_Constants::CreateTheXmlTables();
  Settings::ViewHideComments = false;
  Settings::TreeViewText = true;
  Settings::TreeViewAttributes = true;
  Settings::ViewIgnoreWhiteSpace = true;
  ThemeSounds::SetSoundHook([](const String&, const String&) {});
}

}  // namespace guitest
