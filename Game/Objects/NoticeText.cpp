#include "Game/Objects/NoticeText.h"

#include "Framework/Text/cTextLibrary.h"
#include "Game/Objects/cObjectListener.h"

const char* NoticeTagText(const char* tag) { return cTextLibrary::Text(tag); }

void PostNotice(const char* text, const GridPos* cell) {
  if (text) cObjectListeners::NoticePosted(text, cell);
}
