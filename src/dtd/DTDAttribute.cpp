/*
 * Parses the definitions of one attribute-list declaration and checks an element against them. A
 * definition that repeats an earlier name is kept but marked Ignored, and Binds leaves it out of
 * every check. FollowsRule first tries QuickPasses, which uses a table of per-name definition
 * chains rebuilt whenever Dtd::CheckEpoch changes. Only a pass from it is taken as the answer;
 * otherwise the definitions are walked in source order and the first error is returned.
 */
#include "dtd/DTDAttribute.h"

#include <string_view>
#include <unordered_set>

#include "dtd/DtdEngine.h"
#include "dtd/DTDNodeTests.h"
#include "xml/ByteRoutines.h"
#include "xml/MarkupNode.h"

void DTDAttribute::Initialise() { AttribItems.Clear(); }

void DTDAttribute::DTDAfterNameParse(const Tessel& data, Integer afterName) {
  // The first definition starts one byte after the name, each further one where the
  // previous one stopped; an unusable definition ends the reading.
  Integer p = afterName + 1;
  Tessel rest = data;
  // The reading ends when p is below 2 or past the end, or when only white space is left. Each
  // Parse returns a position in the rest it was given, and the next rest is cut from there.
  while (p >= 2 && p < ByteRoutines::LenB(rest) && rest.OutWhite(p, kToEnd) > 0) {
    rest = rest.Mid(p);
    AttributeDeclRef definition = New<AttributeDecl>();
    p = definition->Parse(rest);
    // Of two definitions of a name in one declaration the first binds.
    if (!definition->AttribName.IsNil()) {
      const std::string_view name = definition->AttribName.View();
      for (const AttributeDeclRef& earlier : AttribItems)
        if (earlier && !earlier->AttribName.IsNil() && earlier->AttribName.View() == name) {
          definition->Ignored = true;
          break;
        }
    }
    // Ignored definitions are still kept, so rendering and the name lists see them.
    AttribItems.Append(definition);
    definition->AttemptAddAttribID(Name);
  }
}

DTDAttribute::QuickTable& DTDAttribute::RebuildQuick() {
  QuickTable& q = pQuick;
  q.epoch = Dtd::CheckEpoch;
  q.usable = true;
  q.first.Clear();
  q.next.assign(static_cast<std::size_t>(AttribItems.Count()), -1);
  q.needed.clear();
  // A single missing, subclassed or unnamed definition makes the whole table unusable.
  for (const AttributeDeclRef& definition : AttribItems)
    if (!definition || !DTDNodeTests::IsExactly<AttributeDecl>(*definition) || definition->AttribName.IsNil())
      q.usable = false;
  if (!q.usable) return q;
  // Walking backwards and pushing each definition onto the head of its name's chain keeps the
  // chains in source order: with 0:a, 1:b, 2:a, first[a] ends as 0 and next[0] as 2.
  for (Integer d = AttribItems.Ubound(); d >= 0; --d) {
    const AttributeDecl& definition = *AttribItems[d];
    Integer& head = q.first.At(definition.AttribName.View(), -1);
    q.next[static_cast<std::size_t>(d)] = head;
    head = d;
    // (An element without an attribute whose default is checked takes the ordered walk.)
    if ((IsEmpty(definition.Default) &&
         (definition.Modifier == kDefaultRequired || definition.Modifier == kDefaultFixed)) ||
        definition.DefaultNames())
      q.needed.push_back(d);
  }
  return q;
}

bool DTDAttribute::QuickPasses(const Ref<MarkupNode>& el) {
  QuickTable& q = Quick();
  if (!q.usable) return false;
  const auto names = el->AttribNames();
  const Integer count = names.Count();
  // Fewer values than names, or any nil name, leaves the decision to the ordered walk.
  if (el->AttribVals().Count() < count) return false;
  for (const Tessel& name : names)
    if (name.IsNil()) return false;
  try {
    // Every definition in needed that binds must find its attribute among the names, or the quick
    // pass gives up.
    for (const Integer d : q.needed) {
      if (!Binds(d)) continue;
      const std::string_view wanted = AttribItems[d]->AttribName.View();
      Boolean present = false;
      for (Integer k = 0; k < count && !present; ++k) present = names[k].View() == wanted;
      if (!present) return false;
    }
    // Each attribute name once, at its last occurrence (the one AttribNameToNum finds). The
    // names after k are looked up in a set once there are many, so that an element with a
    // great many attributes is checked in linear time.
    constexpr Integer kCompared = 8;
    std::unordered_set<std::string_view> after;
    for (Integer k = count - 1; k >= 0; --k) {
      const std::string_view name = names[k].View();
      Boolean later = false;
      if (count > kCompared) {
        // The insert comes before the lookup, so every name is recorded as seen, whether it is
        // defined or not; a failed insert means the name occurs again later.
        later = !after.insert(name).second;
      }
      Integer d = q.first.FindName(names[k]);
      if (d < 0) continue;
      if (count <= kCompared)
        for (Integer j = k + 1; j < count && !later; ++j) later = names[j].View() == name;
      if (later) continue;
      for (; d >= 0; d = q.next[static_cast<std::size_t>(d)])
        if (Binds(d) && AttribItems[d]->FollowsRuleAt(el, k)) return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

Boolean DTDAttribute::Binds(Integer index) const {
  const AttributeDeclRef& definition = AttribItems[index];
  return definition && !definition->Ignored;
}

VerdictRef DTDAttribute::FollowsRule(const Ref<MarkupNode>& el) {
  if (Dtd::QuickTablesUsable() && QuickPasses(el)) return nullptr;
  for (Integer i = 0; i < AttribItems.Count(); ++i) {
    if (!Binds(i)) continue;
    const AttributeDeclRef& definition = AttribItems[i];
    VerdictRef e = definition->FollowsRule(el);
    if (!e) continue;
    if (e->ErrCode == 2) return e;  // already a complete sentence
    if (IsEmpty(e->Reason))
      e->Reason = Tessel(" conflicted the DTD for a reason relating to it's attributes");
    e->Prepend(Dtd::NameElement(el));
    return e;
  }
  return nullptr;
}

void DTDAttribute::FSRender(FastString& fs) {
  fs.AppendData("<!ATTLIST ");
  fs.AppendData(Name);
  // A single definition follows the name on the same line; several go on a line each; with none,
  // only the element name is written.
  if (AttribItems.Count() == 1) {
    fs.AppendByte(' ');
    AttribItems[0]->FSRender(fs);
  } else if (AttribItems.Count() > 1) {
    for (const AttributeDeclRef& definition : AttribItems) {
      fs.AppendData("\r    ");
      definition->FSRender(fs);
    }
    fs.AppendByte('\r');
  }
  fs.AppendByte('>');
}

void DTDAttribute::AddToAllowedNames(Array<Tessel>& names) {
  for (Integer i = AttribItems.Ubound(); i >= 0; --i) AttribItems[i]->AddNamesToArray(names);
}

void DTDAttribute::GetNDataItems(Array<Tessel>& names) {
  names.Clear();
  for (Integer i = AttribItems.Ubound(); i >= 0; --i) AttribItems[i]->AddNDataToArray(names);
}
