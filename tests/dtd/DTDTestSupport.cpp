/*
 * Shared helpers for the DTD tests. A global environment builds the XML escape tables once, and a
 * listener disposes every tree that Element built when each test ends. The recording manager
 * answers LoadMapperWithEnt from a scripted list. The builders turn short tag strings into element
 * trees. CheckElement runs FollowsRule in its quick form outside and inside a validation epoch,
 * then runs the detailed form for the reason. Rendered, Described and Expand give the texts that
 * tests compare against messages.
 */
#include "dtd/DTDTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "xml/XML_Constants.h"

namespace {
// The escape tables of the XML layer exist from start-up on, as in the program.
class TheXmlTablesEnvironment : public ::testing::Environment {
 public:
  // gtest runs SetUp once, before the first test, so every test finds the tables already built.
  void SetUp() override { XML_Constants::CreateTheXmlTables(); }
};
// Registering from a namespace-scope initializer happens during static initialization, before
// RUN_ALL_TESTS, and gtest takes ownership of the environment.
const ::testing::Environment* const kTheXmlTables =
    ::testing::AddGlobalTestEnvironment(new TheXmlTablesEnvironment);
}  // namespace

VerdictRef RecordingDTDManager::LoadMapperWithEnt(const Ref<DTDEntity>& entity,
                                                            const Ref<XMLEntities>& mapper) {
  (void)entity;
  (void)mapper;
  events.push_back("LoadMapperWithEnt");
  // The count includes the event just pushed, so the first call has index 0. With two scripted
  // answers, the third call finds index 2 past the end and answers nil.
  const std::size_t call = static_cast<std::size_t>(
      std::count(events.begin(), events.end(), std::string("LoadMapperWithEnt")) - 1);
  return call < mapperAnswers.size() ? mapperAnswers[call] : nullptr;
}

std::string RecordedError(const Ref<DTDManager>& manager) {
  // Gives "" when the manager holds no recorded exception.
  return manager->VirtualException ? manager->VirtualException->Reason.ToString() : std::string();
}

namespace {

// The trees built by a test, torn down when it ends (their parent links form cycles).
std::vector<MarkupNodeRef>& BuiltTrees() {
  // A function-local static is built on first use, so the disposer can reach it safely from any
  // static initializer.
  static std::vector<MarkupNodeRef> trees;
  return trees;
}

class TreeDisposer : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    // Every tree is disposed once and the list is then cleared, so the next test starts with none
    // and no tree is disposed twice.
    for (const MarkupNodeRef& tree : BuiltTrees()) tree->Dispose();
    BuiltTrees().clear();
  }
};
// Appends the listener during static initialization; gtest owns it from then on.
const bool kDisposerInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TreeDisposer);
  return true;
}();

// Reads "<name a='1' b='2'>" into name and attributes; false for any other text.
bool ReadTag(const std::string& text, std::string& name,
             std::vector<std::pair<std::string, std::string>>& attribs) {
  // Only text of at least three bytes, framed by angle brackets with a letter after "<", can be a
  // tag. So "<!--c-->" and " " fall through to text nodes.
  if (text.size() < 3 || text.front() != '<' || text.back() != '>' ||
      !std::isalpha(static_cast<unsigned char>(text[1])))
    return false;
  std::size_t at = 1;
  while (at < text.size() - 1 && text[at] != ' ') ++at;
  name = text.substr(1, at - 1);
  attribs.clear();
  // Trace of "<x a='1' b='2'>": at stops at 2, then "=" at 4 and the quote at 7 give ("a","1"), at
  // becomes 8, the second pair gives ("b","2"), and at reaches 14, the index of ">", ending the
  // loop.
  while (at < text.size() - 1) {
    const std::size_t eq = text.find("='", at);
    const std::size_t close = eq == std::string::npos ? eq : text.find('\'', eq + 2);
    // A missing "='" or an unclosed quote rejects the whole string, which then becomes a text
    // node.
    if (close == std::string::npos) return false;
    std::size_t begin = at;
    while (text[begin] == ' ') ++begin;
    attribs.emplace_back(text.substr(begin, eq - begin), text.substr(eq + 2, close - eq - 2));
    at = close + 1;
  }
  return true;
}

}  // namespace

MarkupNodeRef Element(const std::string& name, const std::vector<std::string>& children) {
  MarkupNodeRef el = XmlText::NewMarkupNode(Tessel(name));
  // Recorded so that TreeDisposer tears the tree down when the test ends.
  BuiltTrees().push_back(el);
  std::string tag;
  std::vector<std::pair<std::string, std::string>> attribs;
  for (const std::string& child : children) {
    // ReadTag clears attribs on each call, so one vector serves every child.
    if (ReadTag(child, tag, attribs)) {
      MarkupNodeRef sub = el->NewElementChild(Tessel(tag));
      for (const auto& [attName, value] : attribs) sub->AttribAdd(Tessel(attName), Tessel(value));
    } else {
      el->NewTextChild(Tessel(child));
    }
  }
  return el;
}

MarkupNodeRef WithAttribs(MarkupNodeRef el,
                           std::initializer_list<std::pair<std::string, std::string>> attribs) {
  for (const auto& [name, value] : attribs) el->AttribAdd(Tessel(name), Tessel(value));
  return el;
}

std::string CheckElement(const DTDRuleRef& rule, const MarkupNodeRef& el) {
  // With the reason mode off, FollowsRule takes the quick pass; a nil verdict means the element
  // conforms.
  Dtd::DTDVldAnswerReasonMode = false;
  const Boolean passes = !rule->FollowsRule(el);
  // During a validation the quick pass decides through the tables it derives from the
  // rules; it must answer as the walk over the rules does.
  Boolean passesWithTables = false;
  {
    const Ref<DTDManager> manager = Dtd::ActiveManager();
    if (!manager) return "<no manager at work>";
    // The second quick pass runs inside the epoch scope, which closes before the detailed pass.
    const Dtd::CheckEpochScope validation(*manager);
    passesWithTables = !rule->FollowsRule(el);
  }
  // Answers in angle brackets mark a disagreement between passes, never a reason from the engine.
  if (passes != passesWithTables) return "<the quick pass answers otherwise during a validation>";
  if (passes) return "";
  // The reason mode is on only for this call and is switched off again, so later checks start
  // quick.
  Dtd::DTDVldAnswerReasonMode = true;
  VerdictRef e = rule->FollowsRule(el);
  Dtd::DTDVldAnswerReasonMode = false;
  if (!e) return "<the detailed pass found no fault>";
  // A verdict without a reason yields "".
  return e->Reason.IsNil() ? std::string() : e->Reason.ToString();
}

std::string Rendered(const DTDRuleRef& rule) {
  FastString fs;
  rule->FSRender(fs);
  return fs.GetResult().ToString();
}

std::string Described(const MarkupNodeRef& el) { return Dtd::NameElement(el).ToString(); }

std::string Expand(std::string text, const MarkupNodeRef& el) {
  auto replace = [&](const std::string& from, const std::string& to) {
    // The search resumes past the inserted text, so a replacement that contains its own pattern is
    // not expanded again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  replace("{el}", Described(el));
  for (Integer i = 0; i <= el->UboundChild(); ++i) {
    // "{N}" is filled only for element children; "{tN}" is filled for every child, text included.
    if (auto child = TryCast<MarkupNode>(el->Child[i]))
      replace("{" + std::to_string(i) + "}", Dtd::NamedElePreview(child).ToString());
    replace("{t" + std::to_string(i) + "}", XmlText::ElementPreview(el->Child[i]).ToString());
  }
  return text;
}
