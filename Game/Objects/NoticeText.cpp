#include "Game/Objects/NoticeText.h"

#include "Framework/Text/cTextLibrary.h"
#include "Game/Objects/cObjectListener.h"

const char* NoticeTagText(const char* tag) {
  cTextLibrary* library = cTextLibrary::GetInstance();
  const char* text = library && tag ? library->GetText(tag) : nullptr;
  return text ? text : (tag ? tag : "");
}

std::string FillNoticeTag(const char* tag, const char* first, const char* second, const char* third) {
  const char* args[3] = {first, second, third};
  int next = 0;
  std::string out;
  for (const char* p = NoticeTagText(tag); *p; ++p) {
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && next < 3 && args[next]) {
      out += args[next++];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

void PostNotice(const char* text, const GridPos* cell) {
  if (text) cObjectListeners::NoticePosted(text, cell);
}
