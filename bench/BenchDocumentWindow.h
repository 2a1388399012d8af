// Shared by the benchmarks that drive a document window: the valid page they open, the rows they
// select and the keys they type. Built against older checkouts too (bench/runs_again_beside.sh),
// so it uses only window calls those have.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchMeasure.h"
#include "BenchWindowApp.h"
#include "editor/DocumentWindow.h"
#include "widgets/SourceField.h"

namespace benchwindow {

// The elements and attributes of XhtmlText's page.
inline const char kPageDTD[] =
    "<!ELEMENT html (head, body)>\n"
    "<!ATTLIST html xmlns CDATA #FIXED \"http://www.w3.org/1999/xhtml\">\n"
    "<!ELEMENT head (title)>\n<!ELEMENT title (#PCDATA)>\n<!ELEMENT body (div)*>\n"
    "<!ELEMENT div (h2, p*, ul)>\n<!ATTLIST div class CDATA #IMPLIED id ID #IMPLIED>\n"
    "<!ELEMENT h2 (#PCDATA)>\n<!ELEMENT p (#PCDATA|b|a)*>\n<!ATTLIST p class CDATA #IMPLIED>\n"
    "<!ELEMENT b (#PCDATA)>\n<!ELEMENT a (#PCDATA)>\n<!ATTLIST a href CDATA #IMPLIED>\n"
    "<!ELEMENT ul (li)+>\n<!ELEMENT li (#PCDATA)>\n";

// XhtmlText's page of about megabytes MB, naming the DTD beside it (so valid), made once a run.
inline const std::filesystem::path& ValidPage(int megabytes) {
  static std::map<int, std::filesystem::path> made;
  auto it = made.find(megabytes);
  if (it != made.end()) return it->second;
  std::ofstream(benchmeasure::Folder() / "page.dtd", std::ios::binary) << kPageDTD;
  std::string text = benchmeasure::XhtmlText(static_cast<std::size_t>(megabytes) * 1000 * 1000);
  const std::string plain = "<!DOCTYPE html>";
  text.replace(text.find(plain), plain.size(), "<!DOCTYPE html SYSTEM \"page.dtd\">");
  const std::filesystem::path path = benchmeasure::Folder() / ("valid" + std::to_string(megabytes) + ".xhtml");
  std::ofstream(path, std::ios::binary) << text;
  return made.emplace(megabytes, path).first->second;
}

// Lets the window handle what is queued and paint, as the event loop would after an input.
inline void Paint(const Ref<DocumentWindow>& w) {
  QApplication::processEvents();
  w->Widget()->repaint();
}

// The first row from row on whose node is the element name; -1 when none is.
inline Integer RowNamed(const Ref<DocumentWindow>& w, const std::string& name, Integer row = 0) {
  for (; row <= w->treeView->uBoundRows; ++row)
    if (const NodeRef node = w->treeView->NodeOfRow(row); node && node->Text.ToString() == name) return row;
  return -1;
}

// A paragraph of a section in the middle of the page, selected alone.
inline bool SelectParagraph(const Ref<DocumentWindow>& w) {
  Integer body = RowNamed(w, "body");
  if (body < 0) {
    const Integer html = RowNamed(w, "html");
    if (html < 0) return false;
    w->treeView->SetExpanded(html, true);
    body = RowNamed(w, "body");
  }
  if (body < 0) return false;
  w->treeView->SetExpanded(body, true);
  const Integer div = RowNamed(w, "div", body + (w->treeView->uBoundRows - body) / 2);
  if (div < 0) return false;
  w->treeView->SetExpanded(div, true);
  const Integer p = RowNamed(w, "p", div);
  if (p < 0) return false;
  for (Integer r = 0; r <= w->treeView->uBoundRows; ++r) w->treeView->SetSelected(r, false);
  w->treeView->SetSelected(p, true);
  Paint(w);
  return true;
}

// One typed character sent to the source field as the keyboard would.
inline void TypeKey(const Ref<DocumentWindow>& w, char c) {
  QWidget* target = w->sourceField->Widget();
  const QString text(QChar::fromLatin1(c));
  const int key = Qt::Key_A + (c - 'a');
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  Paint(w);
}

// Closes the window without a question about saving.
inline void CloseUnsaved(const Ref<DocumentWindow>& w) {
  w->Doc().SetModified(false);
  w->Close();
  QApplication::processEvents();
}

}  // namespace benchwindow
