/*
 * Registers the program's file types from one fixed table. Each entry gives a name, its
 * semicolon-separated extensions and a Mac type and creator code, and one FileType is made and
 * registered per entry, in table order.
 */
#include "services/AppFileTypes.h"

#include "platform/runtime/FileType.h"

namespace AppFileTypes {

void RegisterFileTypes() {
  struct Entry {
    const char* name;
    const char* extensions;
    const char* macType;
    const char* macCreator;
  };
  // Each type's extensions are one semicolon-separated string, handed over as is. .xml and .txt
  // appear under both the document type and the text type.
  static const Entry kTypes[] = {
      {"pref", ".prf", "pref", "Vmko"},
      {"Arbolet Document", ".xml;.dtd;.xsl;.plist;.wap;.xhtm;.xhtml;.msxml;.msxsl;.txt;.text;.svg", "TEXT",
       "Vmko"},
      {"Arbolet Holder", ".ctg", "ctag", "Vmko"},
      {"text",
       ".asc;.ascii;.text;.txt;.ini;.xml;.html;.rtf;.htm;.xsl;.dtd;.wap;.plist;.bas;.xhtm;.xhtml;.isp;.msxml;"
       ".msxsl",
       "TEXT", "????"},
      {"any", ".*;", "????", "????"},
      {"Applications", ".app;.appl;.exe;.application", "APPL", "????"},
  };
  for (const Entry& e : kTypes) {
    Ref<FileType> type = New<FileType>();
    type->Name = e.name;
    type->Extensions = e.extensions;
    type->MacType = e.macType;
    type->MacCreator = e.macCreator;
    FileTypeRegistry::Register(type);
  }
}

}  // namespace AppFileTypes
