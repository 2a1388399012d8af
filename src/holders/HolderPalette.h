// HolderPalette: the holder palette, both the view and the in-memory model of one
// holder: its groups of named XML snippets, the current group, the selection, the
// unsaved-changes flag, one submenu per group in the document contextual menu and the
// file it was loaded from. It draws the current group as a column of bevelled cells,
// selects on a press, inserts on a quick second press, drags items out as text and takes
// dropped text as new items.
#pragma once

#include <functional>
#include <vector>

#include "dtd/NamedList.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Color.h"
#include "platform/gui/ScrollBar.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "widgets/MenuTree.h"
#include "xml/Node.h"
#include "xml/MarkupNode.h"

class HolderContextMenu;

class HolderPalette : public Canvas {
 public:
  // Texts the palette shows.
  static const char* const kAskDelete;
  static const char* const kAskName;
  static const char* const kNewItem;
  static const char* const kInvalidName;
  static const char* const kAskSaveOnClose;
  static const char* const kGroupExists;
  static const char* const kInvalidDrop;
  static const char* const kDefaultGroup;
  // A group's submenu in the document contextual menu lists its first kMenuItems items (no more
  // than the screen holds), then kMoreInHolder, which brings the palette forward on that group.
  static const char* const kMoreInHolder;
  static constexpr Integer kMenuItems = 500;
  // Second presses within this many ticks insert; drags start after kDragTicks.
  static constexpr Integer kInsertTicks = 30;
  static constexpr Integer kDragTicks = 15;
  static constexpr Integer kLargeDrop = 4096;

  // The tick clock of the mouse handling (Ticks by default); tests set their own.
  static std::function<Integer()> Clock;

  HolderPalette();

  // ---- Model ----
  Array<NamedListRef> Names;
  Array<NamedListRef> Data;
  Color cblack = RGB(0, 0, 0);
  Color cwhite = RGB(255, 255, 255);
  Integer rowheight = 15;
  Integer TextRise = 3;
  Color cGrey = RGB(90, 90, 90);
  Integer Selected = 0;
  Color cWhiteBorder = RGB(255, 255, 255);
  Array<Integer> CellLeft, CellRight, CellTop, CellBot;
  Double MouseDownTime = 0;
  Boolean MustUpdatePosData = false;
  Ref<Control> myDelete;
  Ref<Control> myRename;
  Ref<FileRef> File;
  Ref<HolderContextMenu> myCmm;
  Boolean Changed = false;
  Integer YScroll = 0;
  Ref<ScrollBar> MyScroll;
  Ref<Control> MySave;
  Integer PrevWidth = 0, PrevHeight = 0;
  Integer UboundRows = -1;
  Boolean Inited = false;
  NamedListRef CurrData;
  NamedListRef CurrNames;
  Ref<MenuTree> myHierMenu;
  String LoadedCurrGroup;
  Array<Ref<MenuTree>> HierMenus;
  Ref<MenuTree> CurrHier;
  Integer NGroupInFile = 0;
  String PicFileEnder;
  // Items of the file the palette does not show (too large to show, without a name or
  // without content), kept with their group to be written back by Save; dropped with
  // their group.
  struct KeptItem {
    NamedListRef group;  // the group's names
    Tessel name;
    Tessel source;
  };
  std::vector<KeptItem> Kept;

  // ---- Events for the owner ----
  std::function<void(Boolean changed)> ChangedEvent;
  std::function<void(const String& group)> GroupLoaded;

  // ---- Canvas events ----
  void Event_DropObject(const Ref<DragItem>& item, Integer action) override;
  void Event_Close() override;
  void Event_Open() override;
  void Event_MouseDrag(Integer x, Integer y) override;
  void Event_MouseUp(Integer x, Integer y) override;
  bool Event_MouseDown(Integer x, Integer y) override;
  bool Event_MouseWheel(Integer x, Integer y, Integer deltaX, Integer deltaY) override;
  void Event_Paint(const Ref<::Graphics>& g) override;

  // ---- Reading (the holder file's rules) ----
  virtual void BuildDataFromXML(const MarkupNodeRef& root, const Ref<FileRef>& file);
  virtual void AddDataToCell(const MarkupNodeRef& element);
  virtual MarkupNodeRef MakeTagRoot(const NodeRef& node);

  // ---- Drawing ----
  virtual void DrawCell(const Ref<::Graphics>& g, Integer index, const String& name, Integer top,
                        Integer left, Integer textWidth, Integer width);
  virtual void DrawInto(const Ref<::Graphics>& g);
  virtual Integer RowOfCell(Integer index);

  // ---- Model operations ----
  virtual void CustomRefresh();
  virtual void Dispose();
  virtual void DeleteSelected(Boolean withoutAsking);
  virtual void RenameSelected();
  virtual String GetNewName(const String& oldName);
  virtual void Save();
  virtual Boolean CancelClose();
  virtual void AddCMM(const Ref<HolderContextMenu>& menu);
  virtual void SetScrollVal(Integer first);
  virtual void UpdateAfterChange();
  virtual void ClearArrays();
  virtual void ClearPosArray();
  virtual void SelectNamedLine(const String& text);

  // ---- Inserting into the front document ----
  virtual void AddSelectedToXMLWindow();
  virtual void AddGroupAndNameToWindow(const String& group, const String& name);
  virtual String GetItem(const String& group, const String& name);
  // Wraps part into source between the tag before its first closing tag and that tag;
  // part "***" and before empty when nothing is wrapped.
  static String InsertInto(const String& source, String& before, String& part);

  // ---- Groups ----
  // Makes the named group current (made when there is none) and shows it: the owner's
  // GroupLoaded is told once.
  virtual void LoadOrMakeGroup(const String& name);
  virtual void ChooseGroup(const String& name);
  virtual Integer GroupNum(const String& name);
  virtual void CreateGroup(const String& name);
  virtual void RenameGroup(const String& name);
  // Fills the group menu again and shows the current group.
  virtual void RebuildMenuTree();
  // Captions each group's submenu in the document contextual menu: "Insert " and the holder's
  // name, then, while the holder has more than one group, " : " and the group's name.
  void CaptionGroupMenus();
  virtual void DeleteGroup();
  virtual void CallGroupLoaded(const String& name);
  virtual String GetDefaultName(const String& name);
  virtual void MoveSelToGroupName(const String& group);
  virtual void AddDataToGroup(const NamedListRef& sources, const NamedListRef& names,
                              const Ref<MenuTree>& submenu, const String& source, const String& name);

  // The current group's name ("Default" before any group exists).
  String CurrentGroupName() const;

 private:
  // Makes the named group current, made when there is none, and answers whether it was made;
  // neither the group menu nor the owner hears of it.
  bool MakeGroupCurrent(const String& name);
  // The group menu's items: the groups' names in order.
  void FillGroupMenu();
  // The HolderPictures folder, looked up once per drawing; nil when there is none.
  Ref<FileRef> pictures_;
  // The selection names an item of the current group.
  bool SelectionValid() const;
  Ref<::Window> OwnerWindow() const;
  // The first item shown when the palette is scrolled to its end.
  Integer LastScroll() const;
};

using HolderPaletteRef = Ref<HolderPalette>;
