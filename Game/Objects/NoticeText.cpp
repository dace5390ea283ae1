#include "Game/Objects/NoticeText.h"

#include "Framework/Text/cTextLibrary.h"
#include "Game/Objects/cObjectListener.h"

const char* NoticeTagText(const char* tag) { return cTextLibrary::Text(tag); }

std::string FillNoticeText(const char* text, std::initializer_list<NoticeValue> values, size_t maxLength) {
  const NoticeValue* next = values.begin();
  std::string out;
  for (const char* p = text ? text : ""; *p && out.size() <= maxLength; ++p) {
    const bool place = p[0] == '%' && (p[1] == 's' || p[1] == 'd');
    if (!place || next == values.end()) {
      out += *p;
      continue;
    }
    out += next->isNumber ? std::to_string(next->number) : std::string(next->text);
    ++next;
    ++p;
  }
  if (out.size() > maxLength) {
    size_t cut = maxLength;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

std::string FillNoticeTag(const char* tag, const char* first, const char* second, const char* third) {
  const char* format = NoticeTagText(tag);
  if (!first) return FillNoticeText(format, {});
  if (!second) return FillNoticeText(format, {first});
  return third ? FillNoticeText(format, {first, second, third}) : FillNoticeText(format, {first, second});
}

void PostNotice(const char* text, const GridPos* cell) {
  if (text) cObjectListeners::NoticePosted(text, cell);
}
