/*
 * Finds a conversation file by name and turns its XML into a list of stages. A name is first
 * checked as text, then looked for as given and after that under the user folder. Reading walks
 * the Stage elements in order and carries portrait and duration from one to the next, so the order
 * in the file matters. Texts and sound names go through the text library on the way.
 */
#include "Game/Hud/ConversationFile.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cXMLFile.h"
#include "Framework/Text/cTextLibrary.h"

namespace {

// A value as the player reads it: a text-library tag becomes its text, anything else stays.
std::string Localised(const char* value) {
  if (!value) return std::string();
  cTextLibrary* library = cTextLibrary::GetInstance();
  const char* text = library ? library->GetText(value) : nullptr;
  return text ? text : value;
}

// Null when the element lacks the attribute; Localised turns that into an empty string and
// WholeNumber into 0.
const char* Attribute(XmlElement* element, const char* name) {
  XmlAttribute* attribute = FindXmlAttribute(element, name);
  return attribute ? attribute->value : nullptr;
}

bool HasName(const XmlElement* element, const char* name) {
  return element && element->name && std::strcmp(element->name, name) == 0;
}

// 0 for a value that is not a number; clamped to 32 bits.
int32_t WholeNumber(const char* value) {
  // Leading digits count, so "12abc" gives 12. A number too long even for 64 bits saturates in
  // strtoll and is then clamped here.
  if (!value) return 0;
  const long long n = std::strtoll(value, nullptr, 10);
  const long long low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(n < low ? low : (n > high ? high : n));
}

// Compares whole path parts, split at either slash: "maps/../x" climbs out, while "a..b" does not.
bool ClimbsOut(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// A body of 59 bytes gives 59 * 300 = 17700 ms, one of 60 bytes 60 * 140 = 8400 ms. The product is
// made in 64 bits so that it can be compared with the 32-bit limit before the cast.
int32_t ConversationStageDuration(size_t bodyBytes) {
  const uint64_t rate = bodyBytes < 60 ? 300 : 140;
  const uint64_t ms = static_cast<uint64_t>(bodyBytes) * rate;
  const uint64_t most = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(ms > most ? most : ms);
}

bool StaysInsideGameFolders(const char* name) {
  if (!name || !*name) return false;
  const std::string wanted(name);
  // A colon anywhere counts as absolute, which covers drive names such as "C:x" that have no
  // leading slash.
  const bool absolute = wanted[0] == '\\' || wanted[0] == '/' || wanted.find(':') != std::string::npos;
  return !absolute && !ClimbsOut(wanted);
}

// Writes the path only on success; on false the caller's string is untouched.
bool ResolveConversationFile(const char* name, std::string* path) {
  if (!path || !StaysInsideGameFolders(name)) return false;
  const std::string wanted(name);
  if (FileExists(wanted.c_str())) {
    *path = wanted;
    return true;
  }
  cDirectorySupport* folders = cDirectorySupport::GetInstance();
  const cString* user = folders ? folders->GetDirectory(cDirectorySupport::kUserFolder) : nullptr;
  if (!user || !user->GetText()) return false;
  // No separator is added, so the folder's text has to end in one.
  const std::string inUser = std::string(user->GetText()) + wanted;
  if (!FileExists(inUser.c_str())) return false;
  *path = inUser;
  return true;
}

bool ReadConversation(const char* path, std::vector<ConversationStage>* stages) {
  std::string portraits;
  return ReadConversation(path, stages, &portraits);
}

bool ReadConversation(const char* path, std::vector<ConversationStage>* stages, std::string* portraits) {
  // Cleared before anything can fail, so a failed read leaves no stages of an earlier file. Both
  // pointers must be valid.
  stages->clear();
  portraits->clear();
  cXMLFile file;
  if (!path || !file.SetFileName(path) || !file.Load()) return false;
  XmlElement* root = file.FindRoot("Conversation");
  if (!HasName(root, "Conversation")) return false;
  if (const char* picture = Attribute(root, "portraits")) *portraits = picture;
  // Carried from stage to stage: after a 40-byte body (12000 ms), a stage without Body also lasts
  // 12000 ms, though its own body text is empty.
  int32_t portrait = 0, duration = 0;
  bool portraitNamed = false;
  int index = 0;
  while (XmlElement* stage = NextXmlChild(root, &index)) {
    if (!HasName(stage, "Stage")) continue;
    ConversationStage read;
    read.portrait = portrait;
    read.duration = duration;
    read.portraitNamed = portraitNamed;
    int at = 0;
    while (XmlElement* part = NextXmlChild(stage, &at)) {
      if (HasName(part, "Heading")) {
        read.heading = Localised(Attribute(part, "text"));
      } else if (HasName(part, "Body")) {
        read.body = Localised(Attribute(part, "text"));
        // Measured on the localised text, not on the tag in the file. A Body without text gives 0
        // ms rather than the carried duration.
        read.duration = ConversationStageDuration(read.body.size());
      } else if (HasName(part, "Sound")) {
        read.sound = Localised(Attribute(part, "file"));
      } else if (HasName(part, "Portrait")) {
        read.portrait = WholeNumber(Attribute(part, "id"));
        // Set even when the id is absent or no number; the portrait is then cell 0.
        read.portraitNamed = true;
      }
    }
    portrait = read.portrait;
    portraitNamed = read.portraitNamed;
    duration = read.duration;
    stages->push_back(std::move(read));
  }
  return true;
}
