/*
 * Builds a hidden info window of eight caption-and-field rows and fills it from a file. UseFile
 * writes the name, path, size, lock state, type, creator and dates into the read-only fields,
 * titles the window by whether the file can be read, and then shows it. Event_Open lays the rows
 * out again, gives the path row extra height and fixes the window's height to fit. The row
 * constants index stRows and efRows alike.
 */
#include "ui/utility/GetInfoWindow.h"

#include "services/ControlSetters.h"
#include "services/Numbers.h"
#include "platform/gui/Fonts.h"
#include "platform/runtime/Date.h"
#include "text/Files.h"
#include "widgets/WindowPlacement.h"
#include "ui/utility/SingleWindow.h"

const char* const GetInfoWindow::kCaptions[kRowCount] = {
    "File Name:", "File Path:", "Size:", "Locked:", "Type:", "Creator:", "Created:", "Modified:"};
const char* const GetInfoWindow::kTitleReadable = "Info";
const char* const GetInfoWindow::kTitleUnreadable = "Info (Error: Can't read file.)";

namespace {

constexpr Integer kRowHeight = 16, kPathHeight = 50, kPathExtra = 32;

// A file without that date shows an empty field.
String DateText(const Ref<Date>& date) { return date ? date->SQLDateTime() : String(); }

}  // namespace

GetInfoWindow::GetInfoWindow() : Window(kFrameDocument, 369, 117) {
  SetEscapeCloses(true);
  SetMaximizeButton(false);
  SetResizable(false);
  SetVisible(false);
  SetBackColor(RGB(255, 255, 255));
  auto makeField = [this](Integer i) {
    Ref<ef> field =
        Add(New<ef>(i), "ef", 77, 5 + 18 * i, 289, kRowHeight, Control::kLockLeft | Control::kLockTop, i);
    field->SetReadOnly(true);
    field->SetBorder(false);
    field->SetTextFont(kSmallUiFont);
    field->SetTextSize(9);
    field->SetTextColor(RGB(0, 0, 0));
    field->SetBackColor(RGB(255, 255, 255));
    efRows.Append(field);
  };
  // Creation order: the first field, the labels, then the other fields.
  makeField(0);
  for (Integer i = 0; i < kRowCount; ++i) {
    Ref<st> label =
        Add(New<st>(i), "st", 2, 3 + 18 * i, 66, kRowHeight, Control::kLockLeft | Control::kLockTop, i);
    label->SetTextFont(kSmallUiFont);
    label->SetTextSize(9);
    label->SetBold(true);
    label->SetTextAlign(2);
    stRows.Append(label);
  }
  for (Integer i = 1; i < kRowCount; ++i) makeField(i);
}

Ref<GetInfoWindow> GetInfoWindow::Existing() { return ExistingWindow<GetInfoWindow>(); }

Ref<GetInfoWindow> GetInfoWindow::Get() { return SingleWindow<GetInfoWindow>(); }

void GetInfoWindow::Event_Open() {
  Ref<Window> self(this);
  ControlSetters::UnParent(self);
  ControlSetters::SetWinBackColorToFillColor(self);
  const Color back = BackColor();
  Integer y = 3;
  // Each row advances y by 16, and the path row adds 32 more. With the path row before the last,
  // the last label's top is 3+7*16+32 = 147, so the window is 147+16+3 = 166 high.
  for (Integer i = 0; i < kRowCount; ++i) {
    stRows[i]->SetTop(y);
    // The path field starts one pixel above its label and the other fields two pixels below
    // theirs.
    efRows[i]->SetTop(i == kPath ? y - 1 : y + 2);
    efRows[i]->SetBackColor(back);
    y += kRowHeight;
    if (i == kPath) {
      efRows[i]->SetHeight(kPathHeight);
      y += kPathExtra;
    }
  }
  const Ref<st>& last = stRows[kRowCount - 1];
  const Integer h = last->Top() + last->Height() + 3;
  // Equal minimum and maximum sizes fix the height at h and keep the current width.
  SetMinSize(Width(), h);
  SetMaxSize(Width(), h);
  SetHeight(h);
  WindowPlacement::PlaceWindow(self);
}

void GetInfoWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }

void GetInfoWindow::UseFile(const Ref<FileRef>& file) {
  // With no file the window is left as it was, hidden when it was new.
  if (!file) return;
  auto set = [this](Integer row, const String& text) { ControlSetters::SetControlText(efRows[row], text); };
  set(kName, file->Name());
  set(kPath, Files::tPathOfFile(file, false));
  set(kSize, std::to_string(static_cast<UInt64>(file->Length())) + " bytes");
  set(kLocked, Numbers::YesOrNoBoolToString(file->Locked()));
  set(kType, file->MacType());
  set(kCreator, file->MacCreator());
  set(kCreated, DateText(file->CreationDate()));
  set(kModified, DateText(file->ModificationDate()));
  // The title comes from whether the file can be read, and Show makes the window visible only
  // after every field is set.
  SetTitle(Files::CanReadFile(file) ? kTitleReadable : kTitleUnreadable);
  Show();
}

// The row takes the same indices as the row constants, such as kName or kPath.
String GetInfoWindow::Value(Integer row) const { return efRows[row]->Text(); }
