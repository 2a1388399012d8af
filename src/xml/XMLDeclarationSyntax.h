// XMLDeclarationSyntax: the grammar of XML 1.0 for element type and attribute-list
// declarations, read exactly. The DTD engine reads these declarations leniently (so that
// the editor can work with imperfect DTDs); these routines say where a declaration breaks
// the grammar, for the verdict.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace XMLDeclarationSyntax {

// Where a declaration breaks the grammar: the offset in the text given and what is wrong;
// offset kNone (message nil) when it reads right.
struct Break {
  std::size_t offset;
  const char* message;
  bool Found() const { return message != nullptr; }
};

// An element type declaration after its keyword: the text between "<!ELEMENT" and ">"
// (white space first), elementdecl (45) to Mixed (51).
Break ElementDeclaration(std::string_view text);

// An attribute-list declaration after its keyword, AttlistDecl (52) to DefaultDecl (60).
// defaults (optional) receives the offsets of the quotes around each default value.
Break AttlistDeclaration(std::string_view text, std::vector<std::pair<std::size_t, std::size_t>>* defaults);

// A text declaration, TextDecl (77): the text between "<?xml" and "?>" at the start of an
// external DTD or entity.
Break TextDeclaration(std::string_view text);

}  // namespace XMLDeclarationSyntax
