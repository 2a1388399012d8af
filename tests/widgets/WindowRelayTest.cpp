// The relay between windows and the theme sounds.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/gui/Window.h"
#include "widgets/Controls.h"
#include "widgets/WindowRelay.h"

namespace {

// Each relay callback appends to heard. onGetObjEvent answers "window" with the window itself and
// nil for any other name.
class OwnerWindow : public Window {
 public:
  OwnerWindow() {
    WindowRelay1 = Add(New<WindowRelay>(), "EventPasser1");
    WindowRelay1->onStringEvent = [this](const String& text) { heard.push_back("string " + text); };
    WindowRelay1->onObjEvent = [this](const NodeRef& node) {
      heard.push_back(node ? "object" : "nil object");
    };
    WindowRelay1->onAlteredEvent = [this] { heard.push_back("altered"); };
    WindowRelay1->onGetObjEvent = [this](const String& name) -> Ref<RefObject> {
      return name == "window" ? Ref<RefObject>(this) : nullptr;
    };
  }
  Ref<WindowRelay> WindowRelay1;
  std::vector<String> heard;
};

TEST(WindowRelayTest, MessagesReachTheOwnerWhileItIsOpen) {
  Ref<OwnerWindow> w = NewWindow<OwnerWindow>();
  Ref<WindowRelay> relay = w->WindowRelay1;
  relay->MsgString("updateall");
  relay->MsgObject(New<ParentNode>());
  relay->Alter();
  // The owner does not implement IntegerEvent: the message is swallowed.
  relay->MsgInteger(3);
  EXPECT_EQ(w->heard, (std::vector<String>{"string updateall", "object", "altered"}));
  // GetObj is answered through the owner's onGetObjEvent, so the relay hands back the owning
  // window.
  EXPECT_EQ(relay->GetObj("window").Get(), w.Get());
  EXPECT_FALSE(relay->GetObj("myfile"));

  // Once the owner has closed, the relay the viewer still holds drops every message.
  w->Close();
  relay->MsgString("New Name: p");
  relay->Alter();
  // After Close, heard still holds only the three messages from before, and GetObj gives nil.
  EXPECT_EQ(w->heard.size(), 3u);
  EXPECT_FALSE(relay->GetObj("window"));

  // A relay on no window reaches nobody.
  Ref<WindowRelay> loose = New<WindowRelay>();
  bool reached = false;
  loose->onAlteredEvent = [&] { reached = true; };
  // The relay is added to no window, so its own onAlteredEvent is never called.
  loose->Alter();
  EXPECT_FALSE(reached);
}

TEST(ThemeSoundsTest, ButtonAndDragSoundsByTheirCodes) {
  std::vector<String> played;
  ThemeSounds::SetSoundHook(
      [&](const String& request, const String& code) { played.push_back(request + " " + code); });
  // The press and exit sounds play with the codes btnp and btnx. Starting a drag sends code drag,
  // and ending one sends an empty code.
  Controls::PlayThemeSound(Controls::kSoundPress);
  Controls::PlayThemeSound(Controls::kSoundExit);
  Controls::StartDragSound();
  Controls::EndDragSound();
  ThemeSounds::SetSoundHook(nullptr);
  EXPECT_EQ(played, (std::vector<String>{"play btnp", "play btnx", "begin drag drag", "end drag "}));
  EXPECT_EQ(Controls::kSoundEnter, 0x62746E65u);
}

}  // namespace
