// The text of dragged items.
#include "AppTestSupport.h"
#include "services/DragAndDrop.h"
#include "platform/gui/DragItem.h"

namespace apptest {
namespace {

using namespace DragAndDrop;

class DragAndDropTest : public AppTest {};

// Text that is already UTF-8 comes back unchanged. The lone byte 0xE9, which is not valid UTF-8,
// comes back as the same two bytes C3 A9.
TEST_F(DragAndDropTest, DraggedTextArrivesAsUTF8) {
  Ref<DragItem> item = New<DragItem>();
  item->SetText("caf\xC3\xA9");
  EXPECT_EQ(TextUTF8(item), "caf\xC3\xA9");
  item->SetText("caf\xE9");
  EXPECT_EQ(TextUTF8(item), "caf\xC3\xA9");
}

}  // namespace
}  // namespace apptest
