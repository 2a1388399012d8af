// The application object's set-up of the document contextual menu: one menu shared by the
// tree and source views of every document window, whose entries mirror items of the menu
// bar (Cut, Copy, Duplicate, Paste, Clear, Select All; the submenu "Insert Basic"; Open
// File From Selection, Edit Document's DTD; Validate Selection). Built once at start-up,
// after the preference file has been read; the holders insert their group submenus at
// the position kept after the first separator.
#pragma once

#include <functional>

#include "services/MirrorMenu.h"

struct MainDocumentMenu {
  // The document contextual menu; nil before start-up and after the application closes.
  static Ref<MirrorMenu> Shared;

  // Makes the empty menu that Build fills (the shared menu classes install theirs);
  // answers the factory it replaces. Without a factory Build makes no menu.
  using DocumentMenuFactory = std::function<Ref<MirrorMenu>()>;
  static DocumentMenuFactory SetDocumentMenuFactory(DocumentMenuFactory factory);

  // Builds the menu from the current menu bar's items (their captions now) and keeps it
  // in Shared, replacing any earlier one. Items missing from the bar get
  // no entry. Nothing is made (Shared nil) while no factory is installed.
  static void Build();
};
