/*
 * Parses game data files and shares the parsed trees among readers while a load object exists.
 */
#include "Game/GameData/cGameDataDocument.h"

#include <cstring>

namespace {
int32_t s_parses = 0;
cGameDataLoad* s_load = nullptr;
}  // namespace

cGameDataDocument::cGameDataDocument(const char* path) : m_path(path ? path : "") {
  // Any failure leaves the root null; a file that parses but lacks the root still counts as a
  // parse.
  if (m_path.IsEmpty() || !m_xml.SetFileName(m_path.GetText()) || !m_xml.Load()) return;
  ++s_parses;
  m_root = m_xml.FindRoot("GameData");
}

const char* cGameDataDocument::GetPath() const { return m_path.GetText() ? m_path.GetText() : ""; }

int32_t cGameDataDocument::GetParseCount() { return s_parses; }

cGameDataLoad::cGameDataLoad() {
  // An inner load never becomes current, so its destructor leaves the outer one in place.
  if (s_load) return;
  s_load = this;
  m_current = true;
}

cGameDataLoad::~cGameDataLoad() {
  if (m_current) s_load = nullptr;
}

cGameDataDocument* cGameDataLoad::Open(const char* path, std::unique_ptr<cGameDataDocument>* own) {
  const char* wanted = path ? path : "";
  if (s_load) {
    for (const auto& document : s_load->m_documents)
      if (std::strcmp(document->GetPath(), wanted) == 0) return document.get();
    // A document that failed to parse is kept too, so later requests do not try again.
    s_load->m_documents.push_back(std::make_unique<cGameDataDocument>(wanted));
    return s_load->m_documents.back().get();
  }
  *own = std::make_unique<cGameDataDocument>(wanted);
  return own->get();
}
