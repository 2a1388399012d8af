// The assembled program driven at random for fixed seeds: menu commands chosen by name among
// the enabled ones, keys and text typed into the focused widget, buttons pushed, windows
// brought forward and closed. Every question, message and file dialog is answered at random through the
// dialog seam, so no step waits on a person. A run passes when the program neither crashes (under the
// sanitizers: no invalid memory access) nor stops answering, and no modal window or popup outside the seam
// ever came up. Each step is written to the error stream, so the output of a failed run tells how to get
// there again.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>

#include "ProgramHarness.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/WindowList.h"
#include "platform/runtime/DesktopHost.h"
#include "widgets/AskDialog.h"
#include "ui/toolbar/ToolBarWindow.h"

namespace program {
namespace {

// The seeds and the steps per seed come from the environment: MONKEY_SEEDS lists seeds and
// ranges ("1-4,226", "101-400"), MONKEY_STEPS the steps. Unset, the suite's own.
constexpr const char* kDefaultSeeds = "1-4,226";
constexpr int kDefaultSteps = 300;

std::vector<unsigned> SeedsOf(const std::string& wanted) {
  std::vector<unsigned> seeds;
  std::string part;
  auto flush = [&] {
    if (part.empty()) return;
    const std::size_t dash = part.find('-');
    const unsigned long first = std::strtoul(part.c_str(), nullptr, 10);
    const unsigned long last = dash == std::string::npos ? first : std::strtoul(part.c_str() + dash + 1, nullptr, 10);
    for (unsigned long seed = first; seed <= last; ++seed)
      if (std::find(seeds.begin(), seeds.end(), seed) == seeds.end()) seeds.push_back(static_cast<unsigned>(seed));
    part.clear();
  };
  for (char c : wanted) {
    if (c == ',' || c == ' ' || c == ';')
      flush();
    else
      part += c;
  }
  flush();
  return seeds;
}

std::vector<unsigned> Seeds() {
  const char* wanted = std::getenv("MONKEY_SEEDS");
  return SeedsOf(wanted && *wanted ? wanted : kDefaultSeeds);
}

int Steps() {
  const char* steps = std::getenv("MONKEY_STEPS");
  const int n = steps ? std::atoi(steps) : 0;
  return n > 0 ? n : kDefaultSteps;
}

// Commands that reach other programs or the network, or end the program (the run quits
// once, at its end): the monkey stays inside. Requests to the desktop (show a folder, open
// a file) are recorded instead of carried out.
bool LeftOut(const String& name) {
  for (const char* part : {"Quit", "Browser", "Update", "Support", "BBEdit"})
    if (name.find(part) != String::npos) return true;
  return false;
}

struct KeyPress {
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* text;
};

const KeyPress kKeys[] = {
    {Qt::Key_Return, Qt::NoModifier, "\r"},  {Qt::Key_Enter, Qt::NoModifier, "\r"},
    {Qt::Key_Escape, Qt::NoModifier, ""},    {Qt::Key_Tab, Qt::NoModifier, "\t"},
    {Qt::Key_Up, Qt::NoModifier, ""},        {Qt::Key_Down, Qt::NoModifier, ""},
    {Qt::Key_Left, Qt::NoModifier, ""},      {Qt::Key_Right, Qt::NoModifier, ""},
    {Qt::Key_Down, Qt::ShiftModifier, ""},   {Qt::Key_Right, Qt::AltModifier, ""},
    {Qt::Key_Home, Qt::NoModifier, ""},      {Qt::Key_End, Qt::NoModifier, ""},
    {Qt::Key_PageDown, Qt::NoModifier, ""},  {Qt::Key_Delete, Qt::NoModifier, ""},
    {Qt::Key_Backspace, Qt::NoModifier, ""}, {Qt::Key_Space, Qt::NoModifier, " "},
    {Qt::Key_Z, Qt::ControlModifier, ""},    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, ""},
    {Qt::Key_C, Qt::ControlModifier, ""},    {Qt::Key_X, Qt::ControlModifier, ""},
    {Qt::Key_V, Qt::ControlModifier, ""},    {Qt::Key_A, Qt::ControlModifier, ""},
    {Qt::Key_F, Qt::ControlModifier, ""},    {Qt::Key_G, Qt::ControlModifier, ""},
    {Qt::Key_W, Qt::ControlModifier, ""},    {Qt::Key_S, Qt::ControlModifier, ""},
    {Qt::Key_N, Qt::ControlModifier, ""},    {Qt::Key_E, Qt::ControlModifier, ""},
    {Qt::Key_D, Qt::ControlModifier, ""},    {Qt::Key_T, Qt::ControlModifier, ""},
    {Qt::Key_K, Qt::ControlModifier, ""},    {Qt::Key_L, Qt::ControlModifier, ""},
};

const char* const kTexts[] = {"a", "<p>x</p>", "&amp;", "b c", "<", "\xE2\x82\xAC", "</doc>", "x=\"1\""};

const char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<!DOCTYPE doc [<!ELEMENT doc (p|q)*><!ELEMENT p (#PCDATA)><!ELEMENT q EMPTY>"
    "<!ATTLIST q id ID #IMPLIED>]>\n"
    "<doc><p>one</p><!-- note --><q id=\"a\"/><p>two &amp; three</p><![CDATA[<raw>]]><?pi x?></doc>\n";
const char kPage[] =
    "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
    "<body><p class=\"c\">text <b>bold</b></p><img src=\"i.png\" alt=\"\" /></body></html>\n";
const char kHolder[] =
    "<arboletctagroot CurrGroup=\"A\"><CustTagRoot name=\"bold\" group=\"A\"><b/></CustTagRoot>"
    "<CustTagRoot name=\"para\" group=\"B\"><p>x</p></CustTagRoot></arboletctagroot>";

class MonkeyTest : public ProgramTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng_); }
  bool Chance(int percent) { return Pick(100) < percent; }

  void Step(int number, const std::string& what) {
    std::cerr << "seed " << GetParam() << " step " << number << ": " << what << std::endl;
  }

  DialogAnswer Answer(const DialogRequest& request) {
    using Kind = DialogRequest::Kind;
    if (request.kind != Kind::Message && Chance(20)) return DialogAnswer::Cancel();
    switch (request.kind) {
      case Kind::Message:
        return DialogAnswer::Button(1);
      case Kind::Question:
        return DialogAnswer::Button(1 + Pick(std::max<int>(1, static_cast<int>(request.buttons.size()))));
      case Kind::TextInput:
        return DialogAnswer::Text(kTexts[Pick(static_cast<int>(std::size(kTexts)))]);
      case Kind::OpenFile:
        return DialogAnswer::Path(files_[static_cast<std::size_t>(Pick(static_cast<int>(files_.size())))]);
      case Kind::SaveFile:
        return DialogAnswer::Path((DocsDir() / (Chance(50) ? "saved.xml" : "doc.xml")).string());
      case Kind::SelectFolder:
        return DialogAnswer::Path(DocsDir().string());
      case Kind::Color:
        return DialogAnswer::Cancel();
    }
    return DialogAnswer::Cancel();
  }

  // The enabled, visible commands of the menu bar, by name (with the index of a run-time
  // list's item).
  std::vector<std::pair<String, Integer>> Commands() {
    MenuDispatch::UpdateMenus();
    std::vector<std::pair<String, Integer>> commands;
    std::vector<Ref<MenuItem>> todo;
    if (Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar()) todo.push_back(Ref<MenuItem>(bar));
    while (!todo.empty()) {
      Ref<MenuItem> item = todo.back();
      todo.pop_back();
      for (Integer i = item->Count() - 1; i >= 0; --i) {
        Ref<MenuItem> child = item->Item(i);
        if (!child || !child->Visible()) continue;
        if (child->Count() > 0) {
          todo.push_back(child);
        } else if (child->Enabled() && !child->IsSeparator() && !child->Name().empty() &&
                   !LeftOut(child->Name())) {
          commands.emplace_back(child->Name(), child->Index());
        }
      }
    }
    return commands;
  }

  std::vector<Ref<Window>> Windows() const {
    std::vector<Ref<Window>> windows;
    for (Integer i = 0; i < WindowCount(); ++i)
      if (Ref<Window> w = WindowAt(i); w && w->Visible() && !w->IsClosed()) windows.push_back(w);
    return windows;
  }

  void Run() {
    rng_.seed(GetParam());
    files_ = {WriteDoc("doc.xml", kDocument).string(), WriteDoc("page.xhtml", kPage).string(),
              WriteDoc("bad.xml", "<doc><p>unclosed</doc>").string(),
              (UserDataDir() / "Holders" / "Tags.ctg").string()};
    WriteFile(UserDataDir() / "Holders" / "Tags.ctg", kHolder);
    // A large text is edited in a window of its own: here it is answered as cancelled.
    AskDialog::SetLargeTextEditor([](const String&, const String&, String&) { return Boolean(false); });
    ASSERT_TRUE(Start({files_[0], files_[1]}));
    RecordingDesktopHost desktop;
    dialogs.whileShown = [this](const DialogRequest& request) { dialogs.Queue(Answer(request)); };
    // A window waiting in a loop of its own, a popup menu or a dialog outside the seam would
    // wait for a person: each is noted and closed, so that the run goes on and tells of every
    // one. (The program's modal windows that do not wait, such as the preferences, are
    // windows like the others.)
    std::vector<std::string> strays;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&strays] {
      bool ownWindow = false;
      QWidget* modal = QApplication::activeModalWidget();
      for (Integer i = 0; i < WindowCount(); ++i) {
        const Ref<Window> w = WindowAt(i);
        if (!w) continue;
        if (w->Widget() == modal) ownWindow = true;
        if (w->IsModalRunning()) {
          strays.push_back("waiting window '" + w->Title() + "'");
          w->Close();
        }
      }
      for (QWidget* w : {ownWindow ? nullptr : modal, QApplication::activePopupWidget()}) {
        if (!w) continue;
        strays.push_back(std::string(w->metaObject()->className()) + " '" + w->windowTitle().toStdString() +
                         "'");
        w->close();
      }
    });
    watch.start(200);

    const int steps = Steps();
    for (int step = 0; step < steps && !ExitRequested(); ++step) {
      const int kind = Pick(100);
      if (kind < 45) {
        const auto commands = Commands();
        if (commands.empty()) continue;
        const auto& [name, index] =
            commands[static_cast<std::size_t>(Pick(static_cast<int>(commands.size())))];
        Step(step, "choose " + name + (index > 0 ? " " + std::to_string(index) : ""));
        Choose(name, index);
      } else if (kind < 75) {
        const KeyPress& k = kKeys[Pick(static_cast<int>(std::size(kKeys)))];
        Step(step, "key " + QKeySequence(k.key | k.modifiers).toString().toStdString());
        if (QApplication::focusWidget() || Front() || QApplication::activeModalWidget())
          Key(k.key, k.modifiers, QString::fromUtf8(k.text));
      } else if (kind < 80) {
        // A click on a button of a window (enabled and shown).
        std::vector<Ref<PushButton>> buttons;
        for (const Ref<Window>& w : Windows())
          for (Integer i = 0; i < w->ControlCount(); ++i)
            if (Ref<PushButton> b = TryCast<PushButton>(w->ControlAt(i)); b && b->Enabled() && b->Visible())
              buttons.push_back(b);
        if (buttons.empty()) continue;
        const Ref<PushButton> b = buttons[static_cast<std::size_t>(Pick(static_cast<int>(buttons.size())))];
        Window* w = b->TrueWindow();
        Step(step, "push '" + b->Caption() + "' in '" + (w ? w->Title() : String()) + "'");
        b->Push();
        Pump();
      } else if (kind < 86) {
        const char* text = kTexts[Pick(static_cast<int>(std::size(kTexts)))];
        Step(step, std::string("type ") + text);
        // A letter may close the window that took the one before it: with no window left to
        // take keys, the rest go nowhere, as on a desktop with nothing in front.
        for (const QChar c : QString::fromUtf8(text)) {
          if (!QApplication::focusWidget() && !Front() && !QApplication::activeModalWidget()) break;
          Type(QString(c));
        }
      } else {
        const std::vector<Ref<Window>> windows = Windows();
        if (windows.empty()) continue;
        const Ref<Window> w = windows[static_cast<std::size_t>(Pick(static_cast<int>(windows.size())))];
        // Closing the tool bar, which carries the menus, quits.
        const bool close = kind >= 93 && w.Get() != ToolBar::Bar().Get();
        Step(step, std::string(close ? "close '" : "activate '") + w->Title() + "'");
        if (close) {
          w->Close();
          Pump();
        } else {
          Activate(w);
        }
      }
      Pump(5);
    }
    Step(steps, "choose MenuQuit");
    Choose("MenuQuit");
    watch.stop();
    EXPECT_TRUE(strays.empty()) << ::testing::PrintToString(strays);
  }

 private:
  std::mt19937 rng_;
  std::vector<std::string> files_;
};

TEST_P(MonkeyTest, RunsWithoutFault) { Run(); }

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           return "Seed" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace program
