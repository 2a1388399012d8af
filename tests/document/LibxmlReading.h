// What a reader that shares no code with the program's (libxml2) reads of a file's bytes: the
// text of its document element in UTF-8, read in the encoding its byte-order mark or its
// declaration at the very start names, else as UTF-8, as every XML reader reads a file. The
// test programs that include it link libxml2 (libxml2-dev).
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

namespace libxmlreading {

// The document element's text (CDATA sections' among it); "unreadable: " and the reader's
// words when it refuses the bytes.
inline std::string TextOf(const std::string& bytes) {
  xmlResetLastError();
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "saved.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    const xmlError* error = xmlGetLastError();
    return std::string("unreadable: ") + (error && error->message ? error->message : "no document");
  }
  std::string text;
  if (xmlNode* root = xmlDocGetRootElement(doc)) {
    xmlChar* content = xmlNodeGetContent(root);
    if (content) text = reinterpret_cast<const char*>(content);
    xmlFree(content);
  }
  xmlFreeDoc(doc);
  return text;
}

}  // namespace libxmlreading
