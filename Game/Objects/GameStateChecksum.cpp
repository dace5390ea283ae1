#include "Game/Objects/GameStateChecksum.h"

#include <map>
#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/StoredFields.h"

namespace {

// FNV-1a over 32 bits: cheap, and any changed byte changes the result.
uint32_t Mix(uint32_t hash, const uint8_t* bytes, int32_t count) {
  for (int32_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

// A saved game's record as the fingerprints read it: what each machine keeps for itself (its
// drawing, its numbering, its selection) is left out of both; the shared one also leaves out what
// only the machine that controls an object decides. The marks in the records' field lists say
// which is which, so nothing live is changed to leave a field out.
StoredContext FingerprintAt(bool sharedOnly) {
  const StoredContext at = SavedGameAt(savedgame::kRecordVersion).Leaving(StoredHolder::kMachine);
  return sharedOnly ? at.Leaving(StoredHolder::kController) : at;
}

// The object's tag and record, as the fingerprint takes it.
void SaveObject(cMapObjectActiveInstance* object, cFile& stream, const StoredContext& at) {
  const int32_t tag = object->m_id;
  stream.Write(&tag, sizeof tag);
  object->Save(stream, at);
}

uint32_t HashOf(cMemoryFile& stream) {
  uint32_t hash = 2166136261u;
  const int32_t size = stream.GetSize();
  stream.SeekStart();
  uint8_t chunk[4096];
  for (int32_t done = 0; done < size;) {
    const int32_t n = stream.Read(chunk, sizeof chunk);
    if (n <= 0) break;
    hash = Mix(hash, chunk, n);
    done += n;
  }
  return hash;
}

uint32_t Checksum(bool sharedOnly) {
  cMemoryFile stream;
  stream.Open("state", 2);
  const StoredContext at = FingerprintAt(sharedOnly);
  // Each object's own record, armies too, in id order. The table's section is no fingerprint:
  // it holds where this machine's update pass stands, which differs between machines.
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id)
    if (cMapObjectActiveInstance* object = table->GetObject(id)) SaveObject(object, stream, at);
  return HashOf(stream);
}

// The lines of a dump ("name = value", nested records indented two spaces a level) with each name
// replaced by its path: the names of the records it stands in joined by '.', and "#2", "#3"... on
// a path met again (the items of a list).
std::string WithPaths(const std::string& dump) {
  std::string out;
  std::vector<std::string> parents;
  std::map<std::string, int> seen;
  for (size_t at = 0; at < dump.size();) {
    const size_t end = std::min(dump.find('\n', at), dump.size());
    const std::string line = dump.substr(at, end - at);
    at = end + 1;
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    const size_t equals = line.find(" = ", indent);
    const std::string name = line.substr(indent, equals == std::string::npos ? std::string::npos : equals - indent);
    const std::string value = equals == std::string::npos ? "" : line.substr(equals + 3);
    parents.resize(std::min(parents.size(), indent / 2));
    std::string path;
    for (const std::string& parent : parents) path += parent + ".";
    path += name;
    const int times = ++seen[path];
    if (times > 1) path += "#" + std::to_string(times);
    parents.push_back(times > 1 ? name + "#" + std::to_string(times) : name);
    out += path + " = " + value + "\n";
  }
  return out;
}

// "path = value" lines by path, in their order.
std::vector<std::pair<std::string, std::string>> FieldsOf(const std::string& record) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (size_t at = 0; at < record.size();) {
    const size_t end = std::min(record.find('\n', at), record.size());
    const std::string line = record.substr(at, end - at);
    at = end + 1;
    const size_t equals = line.find(" = ");
    if (equals != std::string::npos) fields.emplace_back(line.substr(0, equals), line.substr(equals + 3));
  }
  return fields;
}

}  // namespace

uint32_t GameStateChecksum() { return Checksum(false); }

uint32_t SharedStateChecksum() { return Checksum(true); }

uint32_t SharedObjectChecksum(InstanceId id) {
  cMemoryFile stream;
  stream.Open("object", 2);
  if (cMapObjectActiveInstance* object = cActiveObjectInstanceManager::GetInstance()->GetObject(id))
    SaveObject(object, stream, FingerprintAt(true));
  return HashOf(stream);
}

std::string SharedObjectDump(InstanceId id) {
  cMapObjectActiveInstance* object = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
  return object == nullptr ? "none = none\n" : WithPaths(object->DumpFields(FingerprintAt(true)));
}

std::string DesyncReport(InstanceId id, const std::vector<std::string>& machines,
                         const std::vector<std::string>& dumps) {
  std::vector<std::vector<std::pair<std::string, std::string>>> records;
  for (const std::string& dump : dumps) records.push_back(FieldsOf(dump));
  // Every path any machine holds, in the order the first holder lists it.
  std::vector<std::string> paths;
  std::map<std::string, std::vector<std::string>> values;
  for (size_t m = 0; m < records.size(); ++m)
    for (const auto& [path, value] : records[m]) {
      auto [it, fresh] = values.emplace(path, std::vector<std::string>(records.size(), "(absent)"));
      if (fresh) paths.push_back(path);
      it->second[m] = value;
    }
  std::string report;
  for (const std::string& path : paths) {
    const std::vector<std::string>& held = values[path];
    bool alike = true;
    for (const std::string& value : held) alike = alike && value == held[0];
    if (alike) continue;
    report += "object " + std::to_string(id) + " " + path + ":";
    for (size_t m = 0; m < held.size(); ++m)
      report += std::string(m ? ";" : "") + " " + (m < machines.size() ? machines[m] : "?") + " " + held[m];
    report += "\n";
  }
  return report;
}
