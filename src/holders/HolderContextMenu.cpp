/*
 * Rebuilds the rows from the owner palette at each opening and sends the chosen row back to it as
 * a palette call. Row titles are the commands, matched without regard to case, and move rows carry
 * the target group's name after kMovePrefix.
 */
#include "holders/HolderContextMenu.h"

#include <strings.h>

#include "holders/HolderPalette.h"

const char* const HolderContextMenu::kMovePrefix = "Move to group: ";

void HolderContextMenu::Event_Open() {
  ContextualMenu::Event_Open();
  Build();
}

void HolderContextMenu::Dispose() { Owner = nullptr; }

void HolderContextMenu::Build() {
  if (!Owner) return;
  DeleteAllRows();
  // With nothing selected, only Save can appear, and only while the palette has unsaved changes.
  const bool selected = Owner->Selected >= 0;
  if (selected) {
    AddRow("Rename");
    AddRow("Delete");
  }
  if (Owner->Changed) {
    if (selected) AddSeparator();
    AddRow("Save");
  }
  if (selected) {
    AddSeparator();
    for (Integer g = 0; g <= Owner->Names.Ubound(); ++g) {
      // The current group and empty slots get no move row.
      if (Owner->Names[g] && Owner->Names[g] != Owner->CurrNames)
        AddRow(String(kMovePrefix) + Owner->Names[g]->Name.ToString());
    }
  }
}

void HolderContextMenu::OpenAndBuild() {
  Build();
  Open();
}

void HolderContextMenu::Event_Action(const String& item) {
  ContextualMenu::Event_Action(item);
  if (item.empty() || !Owner) return;
  Ref<HolderPalette> owner = Owner;
  if (strcasecmp(item.c_str(), "delete") == 0) {
    owner->DeleteSelected(false);
  } else if (strcasecmp(item.c_str(), "rename") == 0) {
    owner->RenameSelected();
  } else if (strcasecmp(item.c_str(), "save") == 0) {
    owner->Save();
  } else if (item.rfind(kMovePrefix, 0) == 0) {
    owner->MoveSelToGroupName(item.substr(String(kMovePrefix).size()));
  }
}
