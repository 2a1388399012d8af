// The encodings' table met by threads at once: jobs reading documents declared in encodings
// nobody asked for yet (the ThreadSanitizer stage of CI runs this).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/runtime/TextEncoding.h"

namespace {

TEST(TextEncoding, ThreadsAskingForNewEncodingsAtOnceGetOneObjectPerEncoding) {
  // A batch reaches a file declared ISO-8859-2 while another job reads a document declared
  // windows-1251; each also asks for UTF-8, which nobody asked for before either.
  const Integer bases[] = {TextEncodingBase::kISOLatin2, TextEncodingBase::kWindowsCyrillic};
  std::atomic<bool> go{false};
  Ref<TextEncoding> made[2], utf8[2];
  std::vector<std::thread> askers;
  for (int i = 0; i < 2; ++i)
    askers.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      made[i] = GetTextEncoding(bases[i]);
      utf8[i] = Encodings::UTF8();
    });
  go.store(true);
  for (std::thread& t : askers) t.join();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(made[i]);
    EXPECT_EQ(made[i]->base(), bases[i]);
    EXPECT_EQ(made[i].Get(), GetTextEncoding(bases[i]).Get());
    EXPECT_EQ(utf8[i].Get(), Encodings::UTF8().Get());
  }
}

}  // namespace
