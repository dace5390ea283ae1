// A conversation as a script or the conversation screen names it: an XML file whose root
// "Conversation" holds "Stage" elements, each with a Heading (text), a Body (text), a Sound (file)
// and a Portrait (id). Texts pass through the text library. A stage shows for a time that follows
// from the length of its body.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ConversationStage {
  std::string heading;
  std::string body;
  std::string sound;
  int32_t portrait = 0;
  int32_t duration = 0;  // milliseconds
  // This stage or one before it named a portrait; the screen keeps its picture until one does.
  bool portraitNamed = false;
};

// Milliseconds a body of that many bytes stays up: short lines are read slowly, long ones at a
// reading pace; saturates at the largest 32-bit value.
int32_t ConversationStageDuration(size_t bodyBytes);

// The file a script names: a relative name without "..", found in the game folder or else in the
// user folder. False (and nothing found) for an absolute name or one that climbs out.
bool ResolveConversationFile(const char* name, std::string* path);

// The stages of the file, in order: a stage without Portrait keeps the portrait of the stage
// before it (cell 0 for the first), one without Body keeps its duration (0 for the first), an
// element without its attribute is empty. False, with no stages, when the file cannot be read or
// has no "Conversation" root.
bool ReadConversation(const char* path, std::vector<ConversationStage>* stages);
// The same, also giving the "portraits" picture the conversation names (empty when none).
bool ReadConversation(const char* path, std::vector<ConversationStage>* stages, std::string* portraits);
// A name a file or a script gives: relative and without "..", so it stays inside the game's and
// the scenario's folders.
bool StaysInsideGameFolders(const char* name);
