/*
 * Fills a registrar with every host function and numeric constant that scripts can use, in one
 * fixed sequence. RegisterHostAPI calls the family functions one after another and, between them,
 * feeds the constant tables through the Constants template. All of them write to the same
 * registrar, which the caller supplies, and nothing is kept here beyond the read-only tables. A
 * new family needs its declaration in the header and its call in the sequence.
 */
#include "Game/ScriptingApp/HostAPIRegistration.h"

#include <cstddef>
#include <cstdint>

namespace {

// The values are written out as plain numbers, not taken from the engine's enumerations, so a
// change of numbering there has to be carried over by hand.
struct HostConstant {
  const char* name;
  int32_t value;
};

// Computer-player bias kinds (no constant names the kind 4), the neutral side and the order types.
const HostConstant kOrderConstants[] = {{"ATTACK_BIAS", 0},    {"DEFENSE_BIAS", 1},  {"SCOUT_BIAS", 2},
                                        {"EXPANSION_BIAS", 3}, {"RESOURCE_BIAS", 5}, {"RESEARCH_BIAS", 6},
                                        {"BUILDING_BIAS", 7},  {"NEUTRAL_SIDE", 8},  {"eotMove", 0},
                                        {"eotAttack", 1},      {"eotGuardArea", 5}};
// These share a prefix and the numbers 0 and 1 with eotMove and eotAttack above; a script sees
// only the number, so the function it is passed to decides its meaning.
const HostConstant kObjectiveConstants[] = {{"eotPrimary", 0}, {"eotSecondary", 1}};
const HostConstant kEventConstants[] = {{"ON_CREATE", 0},          {"ON_DESTROY", 1},          {"ON_CONVERT", 2},
                                        {"ON_CAPTURE", 3},         {"ON_RESEARCH", 4},         {"ON_GARRISON", 5},
                                        {"ON_UNGARRISON", 6},      {"ON_PRODUCEUNIT", 7},      {"ON_TAKEDAMAGE", 8},
                                        {"ON_BUILDATTACHMENT", 9}, {"ON_FINISHLIFEREGEN", 10}, {"ON_RAZE", 11}};
// Scripts find a constant by its exact spelling, so ubsAGRESSIVE must stay as it is written.
const HostConstant kStanceConstants[] = {{"ubsNORMAL", 0}, {"ubsAGRESSIVE", 1}, {"ubsRETREAT", 2}, {"ubsMANUAL", 3}};
// Attachment points on a model, and the game speeds.
const HostConstant kTimeConstants[] = {{"eabOrigin", 0}, {"eabRightHand", 1}, {"eabLeftHand", 2},  {"eabHead", 3},
                                       {"egsPaused", 0}, {"egsVerySlow", 1},  {"egsSlow", 2},      {"egsNormal", 3},
                                       {"egsFast", 4},   {"egsVeryFast", 5},  {"egsSuperSonic", 6}};
// Command-panel button kinds and the function-panel mode.
const HostConstant kPanelConstants[] = {{"ecmRally", 13}, {"ecmDemonstone", 3}, {"efmBuilding", 2}};

// Taking the array by reference lets the compiler deduce N, so a table can grow without a separate
// count.
template <size_t N>
void Constants(HostRegistrar& r, const HostConstant (&constants)[N]) {
  for (const HostConstant& c : constants) r.Constant(c.name, c.value);
}

}  // namespace

void RegisterHostAPI(HostRegistrar& r) {
  RegisterOrdersFunctions(r);
  Constants(r, kOrderConstants);
  RegisterScreensFunctions(r);
  Constants(r, kObjectiveConstants);
  RegisterDiplomacyFunctions(r);
  RegisterSpellRegistrationFunctions(r);
  RegisterEffectInstancesFunctions(r);
  RegisterListsFunctions(r);
  RegisterSelectionFunctions(r);
  RegisterUnitsFunctions(r);
  Constants(r, kEventConstants);
  RegisterPopulationFunctions(r);
  RegisterBuildingsFunctions(r);
  RegisterStatisticsFunctions(r);
  RegisterPlacementFunctions(r);
  Constants(r, kStanceConstants);
  RegisterCombatFunctions(r);
  RegisterTimeFunctions(r);
  Constants(r, kTimeConstants);
  RegisterFunctionObjectsFunctions(r);
  RegisterResourcesFunctions(r);
  RegisterVisionFunctions(r);
  RegisterBuildingListsFunctions(r);
  RegisterGarrisonsFunctions(r);
  RegisterPlayersFunctions(r);
  RegisterFeaturesFunctions(r);
  RegisterNoticesFunctions(r);
  RegisterPanelsFunctions(r);
  Constants(r, kPanelConstants);
}
