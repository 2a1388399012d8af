// The view state kept with a saved document in its resource fork: which view was live,
// and the tree's opened and selected rows or the text selection.
#include "platform/runtime/ResourceFork.h"
#include "text/Files.h"
#include "widgets/WindowPlacement.h"
#include "editor/DocumentWindow.h"

namespace {

const char* const kInfo = "Arbolet XML document <https://arbolet.invalid/>";

String IntegerToString(Integer value) {
  String bytes;
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF));
  return bytes;
}

// The Integer in the first 4 bytes, big-endian; 0 for shorter data.
Integer StringToInteger(const String& bytes) {
  if (bytes.size() < 4) return 0;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[i]);
  return static_cast<Integer>(v);
}

}  // namespace

void DocumentWindow::SaveRFData() {
  if (!document_.File() || !document_.File()->Exists()) return;
  Files::AddResourceFork(document_.File());
  const Ref<ResourceFork> fork = document_.File()->OpenResourceFork();
  if (!fork) return;
  fork->AddResource(ModeIsSource ? "source" : "tree", "vmod", 0, "viewmode");
  if (!ModeIsSource) {
    fork->AddResource(treeView->ExpansionData().ToString(), "expn", 0, "expansiondata");
    fork->AddResource(treeView->SelectionData().ToString(), "sldt", 2, "selectiondata");
  } else {
    fork->AddResource(IntegerToString(sourceField->SelStart()), "sldt", 0, "selstart");
    fork->AddResource(IntegerToString(sourceField->SelLength()), "sldt", 1, "sellength");
  }
  // The window's frame, so the document opens again where and as large as it was.
  fork->AddResource(
      IntegerToString(Left()) + IntegerToString(Top()) + IntegerToString(Width()) + IntegerToString(Height()),
      "wpos", 0, "windowframe");
  fork->AddResource(kInfo, "Vmko", 0, "Info");
  fork->Close();
}

// A missing or damaged view state restores nothing and never stops the load.
void DocumentWindow::RestoreRFData() {
  if (!document_.File()) return;
  Ref<ResourceFork> fork;
  try {
    fork = document_.File()->OpenResourceFork();
  } catch (const std::exception&) {
    return;
  }
  if (!fork) return;
  RestoreFrame(fork->GetResource("wpos", 0));
  const String mode = fork->GetResource("vmod", 0);
  if (mode.empty() || (mode == "source") != static_cast<bool>(ModeIsSource)) return;
  if (!ModeIsSource) {
    treeView->ExpansionDataSet(Tessel(fork->GetResource("expn", 0)));
    treeView->SelectionDataSet(Tessel(fork->GetResource("sldt", 2)));
  } else {
    const Integer textLength = sourceField->ByteLength();
    Integer start = StringToInteger(fork->GetResource("sldt", 0));
    Integer length = StringToInteger(fork->GetResource("sldt", 1));
    start = std::clamp<Integer>(start, 0, textLength);
    length = std::clamp<Integer>(length, 0, textLength - start);
    sourceField->ChangeSelection(start, length);
  }
}

void DocumentWindow::RestoreFrame(const String& frame) {
  if (frame.size() < 16) return;
  const auto at = [&](std::size_t i) { return StringToInteger(frame.substr(i * 4, 4)); };
  const Integer width = at(2), height = at(3);
  if (width < 128 || height < 128) return;
  SetLeft(at(0));
  SetTop(at(1));
  SetWidth(width);
  SetHeight(height);
  // A frame kept on a larger screen is brought inside this one.
  WindowPlacement::FitInsideScreen(*this);
}
