#include "Game/GameData/NameGenerator.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Framework/Base/cFile.h"
#include "Framework/Services/cDice.h"
#include "Framework/Text/cTextLibrary.h"

const char* const kFallbackName = "Corvel";

namespace {

const char* const kSetFiles[NAMING_SET_COUNT] = {
    "",
    "\\NamingSets\\EBHero.nam",
    "\\NamingSets\\LBHero.nam",
    "\\NamingSets\\IAHero.nam",
    "\\NamingSets\\Deity.nam",
    "\\NamingSets\\Demonic.nam",
    "\\NamingSets\\Heroic.nam",
    "\\NamingSets\\MiddleAges.nam",
    "\\NamingSets\\BeastGeneral.nam",
    "\\NamingSets\\ShadowGeneral.nam",
    "\\NamingSets\\PlagueGeneral.nam",
    "\\NamingSets\\NightmareGeneral.nam",
    "\\NamingSets\\SerpentGeneral.nam",
    "\\NamingSets\\IceGeneral.nam",
    "\\NamingSets\\FireGeneral.nam",
};

// The limits a naming file keeps to.
const size_t kRuleLineMax = 78;
const size_t kWordMax = 31;
const size_t kEntryMax = 111;
const size_t kNameSize = 260;
const int kRuleMax = 10;
// A naming file is a few word lists; anything much larger is not one.
const int32_t kFileMax = 1 << 20;

char s_name[kNameSize];
// Each set's file as LoadNamingSets read it; empty when it could not be read.
std::string s_sets[NAMING_SET_COUNT];

const char* Result(const char* text) {
  std::snprintf(s_name, sizeof s_name, "%s", text);
  return s_name;
}

// The file's lines without their line ends (a carriage return before the line feed goes too,
// as a text-mode read on the game's home platform drops it).
std::vector<std::string> Lines(const char* data, size_t size) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    size_t last = end;
    if (last > start && data[last - 1] == '\r') --last;
    lines.emplace_back(data + start, last - start);
    start = end + 1;
  }
  return lines;
}

bool Starts(const std::string& line) { return !line.empty() && line[0] == '['; }

// The index of the line equal to word in any letter case; -1 when none.
int FindLine(const std::vector<std::string>& lines, const char* word) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (strcasecmp(lines[i].c_str(), word) == 0) return static_cast<int>(i);
  return -1;
}

struct Rule {
  int16_t threshold = 0;
  char words[4][kWordMax + 1] = {};
};

enum Parsed { SKIPPED, TAKEN, DAMAGED };

// "%d %s %s %s %s": a number and one to four words.
Parsed ParseRule(const std::string& line, Rule& rule) {
  if (line.size() <= 4) return SKIPPED;
  if (line.size() > kRuleLineMax) return DAMAGED;
  int number = 0;
  char words[4][kRuleLineMax + 1] = {};
  const int read = std::sscanf(line.c_str(), "%d %78s %78s %78s %78s", &number, words[0], words[1], words[2], words[3]);
  if (read < 2) return SKIPPED;
  rule.threshold = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(number)));
  for (int i = 0; i < read - 1; ++i) {
    if (std::strlen(words[i]) > kWordMax) return DAMAGED;
    std::memcpy(rule.words[i], words[i], std::strlen(words[i]) + 1);
  }
  return TAKEN;
}

// The dice of one name (see GenerateName).
class NameDice : public cDice {
public:
  NameDice(const cDice& game, uint32_t key) : cDice(true) {
    // The game's dice keep their seed words while their generator draws (the generator alone
    // moves on), and a saved game keeps them: the same on every machine and after a load.
    const State seeded = game.GetState();
    SeedPair(seeded.fallbackA ^ (key * 0x9E3779B9u), seeded.fallbackB + key);
  }
};

}  // namespace

const char* GenerateNameFrom(const char* data, size_t size, cDice& dice) {
  const std::vector<std::string> lines = Lines(data, size);
  const int rulesLine = FindLine(lines, "[RULES]");
  if (rulesLine < 0) return Result(kFallbackName);

  std::vector<Rule> rules;
  size_t i = static_cast<size_t>(rulesLine) + 1;
  bool ended = false;
  for (; i < lines.size() && static_cast<int>(rules.size()) < kRuleMax; ++i) {
    if (Starts(lines[i])) {
      ended = true;
      break;
    }
    Rule rule;
    const Parsed parsed = ParseRule(lines[i], rule);
    if (parsed == DAMAGED) return Result(kFallbackName);
    if (parsed == TAKEN) rules.push_back(rule);
  }
  // The rules end at a section line or at the tenth rule; a file that ends first is cut short.
  if ((!ended && static_cast<int>(rules.size()) < kRuleMax) || rules.empty()) return Result(kFallbackName);
  rules.back().threshold = 100;

  const int32_t roll = dice.Roll(1, 100, -1);
  const Rule* chosen = &rules.back();
  for (const Rule& rule : rules)
    if (rule.threshold > roll) {
      chosen = &rule;
      break;
    }

  std::string name;
  for (const char* word : chosen->words) {
    if (!*word) continue;
    const int header = FindLine(lines, word);
    if (header < 0) return Result(kFallbackName);
    std::vector<const std::string*> entries;
    for (size_t line = static_cast<size_t>(header) + 1; line < lines.size() && !Starts(lines[line]); ++line) {
      if (lines[line].empty()) continue;
      if (lines[line].size() > kEntryMax) return Result(kFallbackName);
      entries.push_back(&lines[line]);
    }
    if (entries.empty()) continue;
    const int32_t k = dice.Roll(1, static_cast<int32_t>(entries.size()), -1);
    if (k < 0 || k >= static_cast<int32_t>(entries.size())) return Result(kFallbackName);
    name += *entries[static_cast<size_t>(k)];
    if (name.size() >= kNameSize) return Result(kFallbackName);
  }
  return Result(name.c_str());
}

namespace {

// The file's bytes, or nothing when it cannot be read whole or is too large to be a naming file.
std::string ReadSetFile(const std::string& path) {
  cFile file;
  if (!file.Open(path.c_str(), kFileRead)) return std::string();
  const int32_t size = file.GetSize();
  std::string data;
  if (size > 0 && size <= kFileMax) {
    data.resize(static_cast<size_t>(size));
    if (file.Read(&data[0], size) != size) data.clear();
  }
  file.Close();
  return data;
}

}  // namespace

void LoadNamingSets() {
  cString language("");
  cTextLibrary::GetInstance()->GetLanguageName(language, -1);
  const std::string folder = language.GetText() ? language.GetText() : "";
  for (int set = 1; set < NAMING_SET_COUNT; ++set) s_sets[set] = ReadSetFile(folder + kSetFiles[set]);
}

const char* GenerateName(int16_t namingSet, uint32_t key) {
  if (namingSet < 0 || namingSet >= NAMING_SET_COUNT) return Result(kFallbackName);
  const std::string& data = s_sets[namingSet];
  if (data.empty()) return Result(kFallbackName);
  const cDice* game = cDice::GetInstance();
  if (!game) return Result(kFallbackName);
  NameDice dice(*game, key);
  return GenerateNameFrom(data.data(), data.size(), dice);
}
