// A holder of N items in one group (the templates DTD To Holder writes for N element
// declarations), offscreen, with the document contextual menu the holders add their
// submenus to:
// - Read/N: the file read into its root element, the baseline measured in the same run;
// - Open/N: the holder's window made, loaded and shown, until the palette is drawn; "x_read"
//   is its time over the read's;
// - ContextMenu/N: with that holder open, a document's contextual menu built as a right click
//   builds it (its Qt menus made and sized, not run); "items" counts the menu items made.
#include <benchmark/benchmark.h>

#include <QMenu>
#include <filesystem>
#include <map>
#include <string>

#include "BenchMeasure.h"
#include "BenchWindowApp.h"
#include "holders/HolderFile.h"
#include "holders/HolderWindow.h"
#include "holders/HolderWindows.h"
#include "services/MainDocumentMenu.h"
#include "platform/desktop/MenuManager.h"
#include "widgets/DocumentContextMenu.h"
#include "widgets/DocumentMenuLink.h"

namespace {

using namespace benchmeasure;

Ref<FileRef> Holder(int items) {
  const std::filesystem::path path = Folder() / ("holder" + std::to_string(items) + ".ctg");
  Ref<FileRef> file = New<FileRef>(path.string());
  if (std::filesystem::exists(path)) return file;
  auto sources = New<NamedList>(String());
  auto names = New<NamedList>(String());
  for (int i = 0; i < items; ++i) {
    const std::string name = "e" + std::to_string(i);
    sources->Append(Tessel("<" + name + " id=\"ID\">\n   <e" + std::to_string(items - 1 - i) + "/>\n</" + name + ">"));
    names->Append(Tessel(name));
  }
  Array<NamedListRef> groupSources, groupNames;
  groupSources.Append(sources);
  groupNames.Append(names);
  HolderFile::WriteCTagHolderFile(file, groupSources, groupNames, Tessel(""));
  return file;
}

std::map<int64_t, double> readSeconds;

void BM_Read(benchmark::State& state) {
  EnsureApp();
  const Ref<FileRef> file = Holder(static_cast<int>(state.range(0)));
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    HolderFile::Loaded loaded;
    const double s = Timed([&] { loaded = HolderFile::Read(file); });
    if (loaded.doc)
      loaded.doc->Dispose();
    else if (loaded.root)
      loaded.root->Dispose();
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  readSeconds[state.range(0)] = total / static_cast<double>(runs);
}

// The document contextual menu the holders add their submenus to.
void EnsureDocumentMenu() {
  if (MainDocumentMenu::Shared) return;
  auto menu = New<DocumentContextMenu>();
  menu->SaveHCPos();
  MainDocumentMenu::Shared = menu;
}

void BM_Open(benchmark::State& state) {
  EnsureApp();
  EnsureDocumentMenu();
  const Ref<FileRef> file = Holder(static_cast<int>(state.range(0)));
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    Ref<HolderWindow> w;
    const double s = Timed([&] {
      HolderWindows::OpenHolder(file);
      w = HolderWindows::FindHolderWindow(file);
      if (w) Settle(w);
    });
    state.SetIterationTime(s);
    total += s;
    ++runs;
    if (w) w->Close();
  }
  const double open = total / static_cast<double>(runs);
  if (readSeconds.count(state.range(0))) state.counters["x_read"] = open / readSeconds[state.range(0)];
}

void BM_ContextMenu(benchmark::State& state) {
  EnsureApp();
  EnsureDocumentMenu();
  const Ref<FileRef> file = Holder(static_cast<int>(state.range(0)));
  HolderWindows::OpenHolder(file);
  const Ref<HolderWindow> w = HolderWindows::FindHolderWindow(file);
  if (!w) {
    state.SkipWithError("the holder did not open");
    return;
  }
  Settle(w);
  size_t items = 0;
  const MenuManager::Presenter previous = MenuManager::SetPresenter([&](const MenuManager::MenuPresentation& p) {
    return MenuManager::WithQtMenus(p, [&](QMenu* root, QAction*) -> QAction* {
      items = 0;
      for (QAction* a : root->actions()) {
        ++items;
        if (QMenu* sub = a->menu()) {
          items += static_cast<size_t>(sub->actions().size());
          sub->sizeHint();
        }
      }
      root->sizeHint();
      return nullptr;
    });
  });
  const Ref<DocumentMenuLink> link = New<DocumentMenuLink>();
  for (auto _ : state) state.SetIterationTime(Timed([&] { link->Open(); }));
  MenuManager::SetPresenter(previous);
  state.counters["items"] = static_cast<double>(items);
  w->Close();
}

}  // namespace

BENCHMARK(BM_Read)->Arg(20000)->Arg(60000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Open)->Arg(20000)->Arg(60000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ContextMenu)->Arg(20000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
