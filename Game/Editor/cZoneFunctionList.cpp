/*
 * Gathers the names of Lua functions with a given parameter count by a simple text scan, and
 * creates or deletes stub files holding one function. Scan empties the list, then sends each Lua
 * file of the scenario through ScanSource and the description file through ReadDescription; both
 * append without looking for duplicates. Stub paths come from FlagScriptFilePath, which gives ""
 * for a function or scenario name it refuses, and writing and deleting stop there.
 */
#include "Game/Editor/cZoneFunctionList.h"

#include <cctype>
#include <cstring>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/Scenario/ListFilesWithExtension.h"
#include "Game/Session/cScenarioLoader.h"

namespace {

const char kDescriptionFile[] = "Assets\\scripts\\ZoneFunctions.xml";

// Lua names are made of these; a character outside them in a function's name part is a
// separator ("a.b" reads as "ab") and never reaches a file name.
bool IsNameCharacter(char c) {
  // isalnum is defined only for unsigned char values and EOF, and a plain char may be negative.
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads a function's name and counts its parameters from `at`, up to the closing parenthesis or
// the end; gives the position after what it read.
size_t ReadSignature(const char* text, size_t size, size_t at, std::string* name, int32_t* count) {
  name->clear();
  *count = 0;
  bool inParameters = false;
  // True once the current parameter has shown a name character. "()" therefore counts 0, and "(a,
  // b)" counts 2: the comma counts a, the parenthesis counts b.
  bool seen = false;
  for (; at < size; ++at) {
    const char c = text[at];
    if (!inParameters) {
      if (c == '(')
        inParameters = true;
      else if (IsNameCharacter(c))
        name->push_back(c);
      continue;
    }
    if (c == ',') {
      ++*count;
      seen = false;
    } else if (c == ')') {
      if (seen) ++*count;
      return at + 1;
    } else if (IsNameCharacter(c)) {
      seen = true;
    }
  }
  // The text ended before a closing parenthesis, so the last parameter is not counted: "(a, b"
  // gives 1.
  return at;
}

bool ReadWhole(const std::string& path, std::string* out) {
  cFile file;
  if (!file.Open(path.c_str(), kFileRead)) return false;
  const int32_t size = file.GetSize();
  out->assign(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  // An empty file counts as read and leaves the text empty; a short read fails, and Scan then
  // passes over the file.
  const bool whole = size <= 0 || file.Read(&(*out)[0], size) == size;
  file.Close();
  return whole;
}

}  // namespace

bool IsPlainName(const char* name) {
  for (; name && *name; ++name)
    if (!IsNameCharacter(*name)) return false;
  return true;
}

bool IsScriptFunctionName(const char* name) {
  // Null and empty names are refused here because IsPlainName lets both through.
  if (!name || !*name || std::isdigit(static_cast<unsigned char>(*name))) return false;
  return std::strlen(name) <= static_cast<size_t>(kMaxZoneFunctionNameLength) && IsPlainName(name);
}

std::string GetScenarioScriptFolder(const char* scenarioName) {
  if (!cScenarioLoader::IsSafeScenarioStem(scenarioName)) return "";
  const std::string game = std::string("Scenario\\") + scenarioName;
  if (DirectoryExists(game.c_str())) return game + "\\";
  const cString* user = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kScenario);
  if (!user || !user->GetText()) return "";
  return std::string(user->GetText()) + scenarioName + "\\";
}

std::string FlagScriptFilePath(const char* scenarioName, const char* name) {
  if (!IsScriptFunctionName(name)) return "";
  const std::string folder = GetScenarioScriptFolder(scenarioName);
  return folder.empty() ? "" : folder + name + ".lua";
}

std::string ZoneFunctionStubText(const char* name) {
  return std::string("function ") + name + "(eventId, unitId)\r\n-- Add your LUA code here\r\nend";
}

uint8_t WriteZoneFunctionStub(const char* scenarioName, const char* name) {
  const std::string path = FlagScriptFilePath(scenarioName, name);
  // An existing file is never overwritten, since it may already hold a written function.
  if (path.empty() || FileExists(path.c_str())) return 0;
  cFile file;
  if (!file.Open(path.c_str(), kFileWrite)) return 0;
  const std::string text = ZoneFunctionStubText(name);
  const bool whole = file.Write(text.data(), static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size());
  file.Close();
  // A partial stub left behind would block the next attempt through the FileExists test above and
  // be read by the next scan.
  if (!whole) FileDelete(path.c_str());
  return whole ? 1 : 0;
}

uint8_t DeleteZoneFunctionStub(const char* scenarioName, const char* name) {
  const std::string path = FlagScriptFilePath(scenarioName, name);
  if (path.empty() || !FileExists(path.c_str())) return 0;
  return FileDelete(path.c_str()) ? 1 : 0;
}

cZoneFunctionList::cZoneFunctionList(int32_t argumentCount, const char* scenarioName)
    : m_argumentCount(argumentCount), m_scenario(scenarioName ? scenarioName : "") {
  Scan();
}

const char* cZoneFunctionList::GetName(int32_t i) const {
  return i >= 0 && i < Count() ? m_entries[static_cast<size_t>(i)].name.c_str() : "";
}

uint8_t cZoneFunctionList::CreateFunction(const char* name, int32_t argumentCount) {
  if (argumentCount != m_argumentCount) return 2;
  if (!IsScriptFunctionName(name)) return 0;
  for (const Entry& e : m_entries)
    if (e.argumentCount == argumentCount && e.name == name) return 0;
  // The entry stays even when its stub cannot be written, so a result of 0 does not prove that the
  // list is unchanged.
  m_entries.push_back({name, argumentCount});
  return WriteZoneFunctionStub(m_scenario.c_str(), name);
}

void cZoneFunctionList::RemoveFunction(const char* name, int32_t argumentCount) {
  if (argumentCount != m_argumentCount || !name) return;
  // A copy: the name may be the entry's own text (GetName), which the erase frees.
  const std::string removed = name;
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->argumentCount != argumentCount || it->name != removed) continue;
    m_entries.erase(it);
    // Only the file named after the function goes; a definition in another Lua file is found again
    // by the next Scan.
    DeleteZoneFunctionStub(m_scenario.c_str(), removed.c_str());
    // Returning at once also keeps the loop away from the iterator that erase made invalid.
    return;
  }
}

void cZoneFunctionList::Scan() {
  m_entries.clear();
  const std::string folder = GetScenarioScriptFolder(m_scenario.c_str());
  if (!folder.empty()) {
    std::vector<std::string> files;
    // A folder that is not empty ends with "\", which is cut off for the listing.
    ListFilesWithExtension(&files, folder.substr(0, folder.size() - 1).c_str(), ".lua");
    std::string text;
    for (const std::string& path : files)
      if (ReadWhole(path, &text)) ScanSource(text.data(), text.size());
  }
  ReadDescription(kDescriptionFile);
}

// Splits the text at white space and reacts only to a token that is exactly "function". "function
// foo(a, b)" adds foo when two parameters are expected, while in "function(a)" the word runs into
// the parenthesis and does not match. Scanning goes on after the signature.
void cZoneFunctionList::ScanSource(const char* text, size_t size) {
  static const char kWord[] = "function";
  const size_t wordLength = sizeof kWord - 1;
  std::string name;
  size_t at = 0;
  while (at < size) {
    while (at < size && IsSpace(text[at])) ++at;
    const size_t start = at;
    while (at < size && !IsSpace(text[at])) ++at;
    if (at - start != wordLength || std::memcmp(text + start, kWord, wordLength) != 0) continue;
    int32_t count = 0;
    at = ReadSignature(text, size, at, &name, &count);
    // An unnamed "function (a)" does reach this point and is dropped for its empty name.
    if (!name.empty() && count == m_argumentCount) m_entries.push_back({name, m_argumentCount});
  }
}

void cZoneFunctionList::ReadDescription(const char* path) {
  cXMLFile xml;
  if (!xml.SetFileName(path) || !xml.Load()) return;
  XmlElement* root = xml.FindRoot("Functions");
  if (!root) return;
  for (XmlElement* e = xml.FirstChildNamed(root, "Function"); e; e = xml.NextChildNamed()) {
    const char* name = xml.GetAttribute(e, "name");
    // No parameter count is read from the file; the name takes the list's own count, by which
    // RemoveFunction can find it.
    if (name && *name) m_entries.push_back({name, m_argumentCount});
  }
}
