// A scenario file holding only the editor's scenario record, as the scenario catalogue and the
// screens read it: the version, then the record.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Framework/Base/cCompressedFile.h"
#include "Game/Scenario/StoredFields.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/ScenarioFile/cScenarioFile.h"

inline ::testing::AssertionResult WriteScenarioRecordFile(const std::string& path, cEditorScenarioData& data) {
  cCompressedFile file;
  if (!file.Open(path.c_str(), kFileWrite)) return ::testing::AssertionFailure() << path << " cannot be made";
  FieldWriter out(file);
  out.I32(cScenarioFile::kVersion);
  if (data.Save(&file, ScenarioAt(cScenarioFile::kVersion)) != kStoredOk)
    return ::testing::AssertionFailure() << "the record was not written";
  if (!file.Close()) return ::testing::AssertionFailure() << path << " was not closed";
  return ::testing::AssertionSuccess();
}
