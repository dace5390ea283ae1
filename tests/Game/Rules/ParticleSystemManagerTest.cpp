// The game's particle names against the engine's script library: each name finds the number the
// library gave its script.
#include "Game/Rules/ParticleSystemManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Engine/ParticleScriptLibrary.h"
#include "Game/GameData/GameDataNeeds.h"
#include "TempFolder.h"

namespace {

std::string Script(const std::string& name) {
  return "ParticleSystem \"" + name +
         "\" 1.00\n{\n  EventSequence \" s \"\n  {\n    Lifetime = 1\n    EmitRate = 1\n    NumParticles = 1\n"
         "    Initial Size = 1\n  }\n}\n";
}

class ParticleSystemManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_GameDataNeeds = GameDataNeeds();
    ParticleScriptLibrary::release();
  }
  void TearDown() override { ParticleScriptLibrary::release(); }
  // Adds a script file whose system carries that name; its number in the library.
  int32_t Add(const std::string& file, const std::string& system) {
    const std::string path = folder.file(file);
    std::ofstream(path) << Script(system);
    EXPECT_TRUE(ParticleScriptLibrary::add_file(path.c_str(), file.c_str()));
    return ParticleScriptLibrary::find(file.c_str());
  }
  TempFolder folder;
};

TEST_F(ParticleSystemManagerTest, ANameFindsTheLibrarysNumberOfItsScriptIgnoringCase) {
  const int32_t sparkle = Add("sparkle.txt", "SwirlingSparkle");
  const int32_t plus = Add("plus.txt", "Plus1GoldSmall");
  const int32_t again = Add("plus2.txt", "plus1goldsmall");
  ASSERT_EQ(sparkle, 1);
  ASSERT_EQ(plus, 2);
  ASSERT_EQ(again, 3);
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId("SwirlingSparkle"), sparkle);
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId("swirlingsparkle"), sparkle);
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId("PLUS1GOLDSMALL"), plus) << "the first of one name";
  for (const char* missing :
       {"Swirling", "SwirlingSparkles", "sparkle.txt", "sparkle", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId(missing), -1) << (missing ? missing : "(null)");
}

TEST_F(ParticleSystemManagerTest, LongNamesMatchInTheirFirst32CharactersAndNothingIsFoundWithoutScripts) {
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId("SwirlingSparkle"), -1);
  const std::string name(32, 'a');  // as long as a system's name may be
  const int32_t id = Add("long.txt", name);
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId(name.c_str()), id);
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId((name + "bc").c_str()), id);
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId(name.substr(0, 31).c_str()), -1);
}

}  // namespace
