#include "Game/Scripting/HostAPI.h"

#include <algorithm>
#include <string>

void HostRegistrar::Function(const char* name, lua_CFunction function) {
  // A function registered under a second name is the same value under both.
  auto same = std::find_if(m_made.begin(), m_made.end(), [&](const HostFunction& f) { return f.function == function; });
  if (same != m_made.end())
    lua_getglobal(m_state, same->name);
  else
    lua_pushcclosure(m_state, function, 0);
  m_made.push_back({name, function});
  lua_setglobal(m_state, name);
  m_engine->AddHostFunctionName(name);
}

void HostRegistrar::Constant(const char* name, int32_t value) { m_engine->SetGlobalNumber(name, value); }

void HostRegistrar::Entry(const char* name, lua_CFunction standIn, std::initializer_list<HostFunction> built) {
  for (const HostFunction& f : built)
    if (std::string(f.name) == name) return Function(name, f.function);
  Function(name, standIn);
}

int HostNotAvailable(lua_State*, const char* name) {
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  if (engine->FirstWarning(name)) engine->Log((std::string("WARNING: ") + name + " is not available yet").c_str());
  return 0;
}

void ScriptingEngine::RegisterHostAPI() {
  lua_State* L = GetState();
  if (!L) return;
  m_hostFunctionNames.clear();
  HostRegistrar r(this, L);
  RegisterOrdersFunctions(r);
  // Computer-player bias kinds, the neutral side and the order types.
  r.Constant("ATTACK_BIAS", 0);
  r.Constant("DEFENSE_BIAS", 1);
  r.Constant("SCOUT_BIAS", 2);
  r.Constant("EXPANSION_BIAS", 3);
  r.Constant("RESOURCE_BIAS", 5);
  r.Constant("RESEARCH_BIAS", 6);
  r.Constant("BUILDING_BIAS", 7);
  r.Constant("NEUTRAL_SIDE", 8);
  r.Constant("eotMove", 0);
  r.Constant("eotAttack", 1);
  r.Constant("eotGuardArea", 5);
  RegisterScreensFunctions(r);
  // Objective kinds.
  r.Constant("eotPrimary", 0);
  r.Constant("eotSecondary", 1);
  RegisterDiplomacyFunctions(r);
  RegisterSpellRegistrationFunctions(r);
  RegisterEffectInstancesFunctions(r);
  RegisterListsFunctions(r);
  RegisterSelectionFunctions(r);
  RegisterUnitsFunctions(r);
  // The objects' event slots.
  static const char* const kEvents[] = {"ON_CREATE",     "ON_DESTROY",         "ON_CONVERT",         "ON_CAPTURE",
                                        "ON_RESEARCH",   "ON_GARRISON",        "ON_UNGARRISON",      "ON_PRODUCEUNIT",
                                        "ON_TAKEDAMAGE", "ON_BUILDATTACHMENT", "ON_FINISHLIFEREGEN", "ON_RAZE"};
  for (int32_t i = 0; i < 12; ++i) r.Constant(kEvents[i], i);
  RegisterPopulationFunctions(r);
  RegisterBuildingsFunctions(r);
  RegisterStatisticsFunctions(r);
  RegisterPlacementFunctions(r);
  // Army stances.
  r.Constant("ubsNORMAL", 0);
  r.Constant("ubsAGRESSIVE", 1);
  r.Constant("ubsRETREAT", 2);
  r.Constant("ubsMANUAL", 3);
  RegisterCombatFunctions(r);
  RegisterTimeFunctions(r);
  // Attachment points on a model, and the game speeds.
  r.Constant("eabOrigin", 0);
  r.Constant("eabRightHand", 1);
  r.Constant("eabLeftHand", 2);
  r.Constant("eabHead", 3);
  static const char* const kSpeeds[] = {"egsPaused", "egsVerySlow", "egsSlow",      "egsNormal",
                                        "egsFast",   "egsVeryFast", "egsSuperSonic"};
  for (int32_t i = 0; i < 7; ++i) r.Constant(kSpeeds[i], i);
  RegisterFunctionObjectsFunctions(r);
  RegisterResourcesFunctions(r);
  RegisterVisionFunctions(r);
  RegisterBuildingListsFunctions(r);
  RegisterGarrisonsFunctions(r);
  RegisterPlayersFunctions(r);
  RegisterFeaturesFunctions(r);
  // Command-panel button kinds and the function-panel mode.
  r.Constant("ecmRally", 13);
  r.Constant("ecmDemonstone", 3);
  r.Constant("efmBuilding", 2);
}
