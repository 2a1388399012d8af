// The error record, the position table and the progress sink.
#include <string>
#include <vector>

#include "ParseTestSupport.h"

using namespace parsetest;

// A fresh Verdict has an empty reason, positions of -1, code 0 and no references. BytePos and
// SetBytePos read and write CharPos. AddExtraReason puts two CRs before the added text even when
// the reason is empty, so "" becomes "\r\rb", and Prepend puts its text in front.
TEST_F(ParseTest, ErrorRecordFields) {
  auto e = New<Verdict>();
  EXPECT_EQ(Str(e->Reason), "");
  EXPECT_EQ(e->CharPos, -1);
  EXPECT_EQ(e->ProgenyPos, -1);
  EXPECT_EQ(e->ErrCode, 0);
  EXPECT_FALSE(e->IsFromEntity);
  EXPECT_TRUE(e->XML.IsNil() && e->ResourceLocator.IsNil() && e->ErrObj.IsNil() && e->Rule.IsNil());
  EXPECT_STREQ(e->KindName(), "XMLParse");

  auto at = New<Verdict>(12, String("m"));
  EXPECT_EQ(at->BytePos(), 12);
  at->SetBytePos(5);
  EXPECT_EQ(at->CharPos, 5);

  auto a = New<Verdict>(String("a"));
  a->AddExtraReason(Tessel("b"));
  EXPECT_EQ(Str(a->Reason), "a\r\rb");
  a->Prepend(Tessel(">"));
  EXPECT_EQ(Str(a->Reason), ">a\r\rb");
  auto empty = New<Verdict>();
  empty->AddExtraReason(Tessel("b"));
  EXPECT_EQ(Str(empty->Reason), "\r\rb");
}

TEST_F(ParseTest, ErrorRecordClaimsAndProgenyPosition) {
  auto e = New<Verdict>();
  auto x = New<OffsetTable>();
  auto y = New<OffsetTable>();
  // ReplaceObj with an object that is not the recorded one (y) changes nothing. ClearData empties
  // Reason but keeps ErrObj. Replacing the recorded object x with nullptr clears both ErrObj and
  // Reason.
  e->ObjMsgSet(Tessel("m"), x);
  e->ReplaceObj(y.Get(), nullptr);
  EXPECT_EQ(Str(e->Reason), "m");
  e->ClearData();
  EXPECT_EQ(Str(e->Reason), "");
  EXPECT_TRUE(e->ErrObj == x);
  e->ObjMsgSet(Tessel("m"), x);
  e->ReplaceObj(x.Get(), nullptr);
  EXPECT_TRUE(e->ErrObj.IsNil());
  EXPECT_EQ(Str(e->Reason), "");

  Parsed p = ParseText("<A><B><D/><E/></B><C/></A>", true);
  MarkupNodeRef a = p.doc->XMLChild(0);
  MarkupNodeRef b = a->XMLChild(0);
  e->XML = b->XMLChild(1);
  // ProgenyPos counts the root's descendants in document order from 0: under A, B is 0, D is 1 and
  // E is 2. Counted from the document node A takes 0, so E is 3. When XML is the root itself, or
  // the root is nil, ProgenyPos stays -1.
  e->GetProgenyPosRoot(a);
  EXPECT_EQ(e->ProgenyPos, 2);
  e->ProgenyPos = -1;
  e->GetProgenyPos();  // walks up to the document node
  EXPECT_EQ(e->ProgenyPos, 3);
  e->ProgenyPos = -1;
  e->XML = a;
  e->GetProgenyPosRoot(a);
  EXPECT_EQ(e->ProgenyPos, -1);
  e->GetProgenyPosRoot(nullptr);
  EXPECT_EQ(e->ProgenyPos, -1);
}

TEST_F(ParseTest, PositionTableSearch) {
  struct Case {
    std::vector<Integer> table;
    Integer position;
    Integer expected;
  };
  // On ascending entries the answer is the last entry not above the position: 26 gives 2, 100
  // gives 4 and -5 gives -1. On descending entries, and with the single entry {10}, it is the last
  // entry not below the position: 35 gives 1 (the 40), 60 gives -1 and 15 gives -1. An empty table
  // gives -1.
  const Case cases[] = {
      {{0, 22, 25, 27, 35}, 25, 2},
      {{0, 22, 25, 27, 35}, 26, 2},
      {{0, 22, 25, 27, 35}, 0, 0},
      {{0, 22, 25, 27, 35}, -5, -1},
      {{0, 22, 25, 27, 35}, 100, 4},
      {{10}, 10, 0},
      {{10}, 5, 0},
      {{10}, 15, -1},
      {{50, 40, 30}, 35, 1},
      {{50, 40, 30}, 60, -1},
      {{50, 40, 30}, 10, 2},
      {{}, 3, -1},
  };
  for (const Case& c : cases) {
    OffsetTable t;
    for (Integer v : c.table) t.Append(v);
    EXPECT_EQ(t.InParsePosArray(c.position), c.expected) << c.position;
  }
  OffsetTable t("x");
  EXPECT_EQ(Str(t.Name), "x");
  // InArray(3) answers 2, the later of the two 3s. Set and Remove throw outside 0 to 2. Clear also
  // blanks Name. ReBound(2) leaves three zeroed entries.
  for (Integer v : {3, 7, 3}) t.Append(v);
  EXPECT_EQ(t.InArray(3), 2);
  EXPECT_EQ(t.InArray(8), -1);
  EXPECT_THROW(t.Set(3, 1), OutOfBoundsException);
  EXPECT_THROW(t.Remove(-1), OutOfBoundsException);
  t.Clear();
  EXPECT_EQ(Str(t.Name), "");
  EXPECT_EQ(t.Ubound(), -1);
  t.ReBound(2);
  EXPECT_EQ(t.Data, (Array<Integer>{0, 0, 0}));
}

TEST_F(ParseTest, ProgressShareNeverDividesByZero) {
  // A zero or negative total gives 0, a share is truncated (1 of 3 gives 33), and done above total
  // is capped at 100. In the large case, done times 100 lies beyond the 32-bit range, yet the
  // answer is still 95.
  EXPECT_EQ(ParseObserver::PercentDone(0, 0), 0);
  EXPECT_EQ(ParseObserver::PercentDone(5, 0), 0);
  EXPECT_EQ(ParseObserver::PercentDone(5, -1), 0);
  EXPECT_EQ(ParseObserver::PercentDone(1, 3), 33);
  EXPECT_EQ(ParseObserver::PercentDone(2000000000, 2100000000), 95);
  EXPECT_EQ(ParseObserver::PercentDone(9, 4), 100);
  // A sink without handlers takes every report quietly.
  ParseObserver sink;
  sink.SendParseProgress(1, 0, Tessel::New());
  sink.SendRenderProgress(0, 0, Tessel::New());
  sink.SendStartParse();
  sink.SendEndRender();
}
