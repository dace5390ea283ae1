// The host functions for spell and effect registration: the level's spell and effect scripts
// describe each spell or effect in one table, and scripts give spells to sides and object types
// and look both up by name.
#include <algorithm>
#include <cmath>
#include <string>

#include "Game/GameData/PortraitTextures.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObject.h"
#include "Game/Rules/EffectManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"

namespace {

// Fills spell and effect definitions from the fields of a Lua table and hands out or looks up
// their ids. The Field helpers read one key of the first argument and write to their target only
// if the read succeeds, so a definition keeps its previous value for a field the script leaves
// out. Static tables pair keys with members or flag bits, and the two register functions loop over
// them. A spell is built in a local record and added at the end, whereas an effect is found or
// created by name and then changed in place. The remaining handlers work on the spell lists of
// sides and object types.
template <class T>
void FieldTo(const HostArgs& args, const char* key, T* out) {
  int32_t value = 0;
  // The number is read as an int32 and cast to the member's own type, so members of different
  // integer types can share this helper.
  if (args.FieldInt(1, key, &value)) *out = static_cast<T>(value);
}
// A flag field that is present sets its bit when its integer part is not 0 and clears it else.
void FieldFlag(const HostArgs& args, const char* key, int32_t bit, int32_t* flags) {
  // Read as a double so that the fraction can be dropped first: 0.5 truncates to 0 and clears the
  // bit, while 1.9 and -1 set it. The other bits in *flags are left alone, so several fields can
  // build up one word.
  double value = 0.0;
  if (!args.FieldNumber(1, key, &value)) return;
  *flags = std::trunc(value) != 0.0 ? (*flags | bit) : (*flags & ~bit);
}
// Stores the name of a script function for later use; nothing is called here.
void FieldCall(const HostArgs& args, const char* key, ScriptCall* call) {
  std::string name;
  if (args.FieldText(1, key, &name)) call->SetFunction(name.c_str());
}
void FieldString(const HostArgs& args, const char* key, cString* out) {
  std::string text;
  if (args.FieldText(1, key, &text)) out->Assign(text.c_str());
}

// Pairs a table key with the bit it controls, so a new flag needs one more row and no new code.
struct FlagField {
  const char* key;
  int32_t bit;
};
constexpr FlagField kSpellFlags[] = {
    {"SpellFlag_Offensive", SpellFlag_Offensive},
    {"SpellFlag_Defensive", SpellFlag_Defensive},
    {"SpellFlag_Area", SpellFlag_Area},
    {"SpellFlag_Directed", SpellFlag_Directed},
    {"SpellFlag_Sourced", SpellFlag_Sourced},
    {"SpellFlag_TargetsBuildings", SpellFlag_TargetsBuildings},
    {"SpellFlag_TargetsUnits", SpellFlag_TargetsUnits},
    {"SpellFlag_TargetsIndirect", SpellFlag_TargetsIndirect},
    {"SpellFlag_Heal", SpellFlag_Heal},
};
constexpr FlagField kEffectFlags[] = {
    {"EffectFlag_EffectsSide", EffectFlag_EffectsSide},
    {"EffectFlag_EffectsAllies", EffectFlag_EffectsAllies},
    {"EffectFlag_EffectsEnemies", EffectFlag_EffectsEnemies},
    {"EffectFlag_EffectsBuildings", EffectFlag_EffectsBuildings},
    {"EffectFlag_EffectsUnits", EffectFlag_EffectsUnits},
};

// The cost fields by suffix, in the order they are read, with the resource each fills.
struct CostField {
  // Appended to a prefix to form the whole key: "ResearchCost" and "Gold" read the field
  // "ResearchCostGold".
  const char* suffix;
  int resource;
};
constexpr CostField kCosts[] = {
    {"Gold", cResourceAmounts::GOLD},   {"Reputation", cResourceAmounts::REPUTATION},
    {"Food", cResourceAmounts::FOOD},   {"Blood", cResourceAmounts::BLOOD},
    {"Souls", cResourceAmounts::SOULS}, {"Stone", cResourceAmounts::STONE},
};
void FieldCosts(const HostArgs& args, const char* prefix, cResourceAmounts* cost) {
  for (const CostField& c : kCosts) {
    int32_t amount = 0;
    // The joined key is a temporary that lives until the end of this condition, long enough for
    // the read. Costs are read as integers and stored as floats, and a resource without a field
    // keeps its amount.
    if (args.FieldInt(1, (std::string(prefix) + c.suffix).c_str(), &amount))
      cost->m_amount[c.resource] = static_cast<float>(amount);
  }
}

// The fields that are read alike, by key and member.
template <class Record, class T>
struct MemberField {
  // The key is the exact field name in the script's table, so changing it breaks scripts that use
  // the old one.
  const char* key;
  // A pointer to member, applied as record.*member in the register functions. It lets one loop
  // fill several fields of the same type.
  T Record::*member;
};
// Name is not in this list because it is set through SetName rather than assigned as text.
const MemberField<cSpellDefinition, cString> kSpellTexts[] = {{"Text", &cSpellDefinition::Text},
                                                              {"Requirement", &cSpellDefinition::Requirement},
                                                              {"Description", &cSpellDefinition::Description},
                                                              {"Help", &cSpellDefinition::Help}};
const MemberField<cSpellDefinition, int32_t> kSpellNumbers[] = {{"Level", &cSpellDefinition::Level},
                                                                {"Range", &cSpellDefinition::Range},
                                                                {"EffectiveRadius", &cSpellDefinition::EffectiveRadius},
                                                                {"CoolDown", &cSpellDefinition::CoolDown},
                                                                {"PowerCost", &cSpellDefinition::PowerCost},
                                                                {"CastDelay", &cSpellDefinition::CastDelay}};
// CastPriority belongs here and not among the numbers: its field names a script function.
const MemberField<cSpellDefinition, ScriptCall> kSpellCalls[] = {
    {"OnActivateFunc", &cSpellDefinition::OnActivateFunc},
    {"CanCastFunc", &cSpellDefinition::CanCastFunc},
    {"UnitCanCastFunc", &cSpellDefinition::UnitCanCastFunc},
    {"CastPriority", &cSpellDefinition::CastPriority}};
const MemberField<cEffectDefinition, ScriptCall> kEffectCalls[] = {
    {"infliction_function", &cEffectDefinition::infliction_function},
    {"check_effect_function", &cEffectDefinition::check_effect_function},
    {"check_infliction_function", &cEffectDefinition::check_infliction_function}};

// Returns the new id, or nil if the argument is no table or the manager gives back a negative id.
// Every field is optional here, the name included.
int HOST_REGISTER_SPELL(lua_State* L) {
  const HostArgs args(L, "HOST_REGISTER_SPELL");
  if (!args.IsTable(1)) return args.Nil();
  // A fresh record for each call, so nothing carries over from a spell registered earlier.
  cSpellDefinition spell;
  std::string text;
  if (args.FieldText(1, "Name", &text)) spell.SetName(text.c_str());
  for (const auto& f : kSpellTexts) FieldString(args, f.key, &(spell.*f.member));
  FieldCosts(args, "ResearchCost", &spell.ResearchCost);
  FieldCosts(args, "CastCost", &spell.CastCost);
  int32_t researchTime = 0;
  // Goes through an integer, so the research time is a whole number even though the member is a
  // float.
  if (args.FieldInt(1, "ResearchTime", &researchTime)) spell.ResearchTime = static_cast<float>(researchTime);
  FieldTo(args, "IconX", &spell.IconX);
  FieldTo(args, "IconY", &spell.IconY);
  // The texture is loaded during registration, and only if the field is present.
  if (args.FieldText(1, "Icon", &text)) spell.Icon = cPortraitTextures::Load(text.c_str());
  for (const auto& f : kSpellNumbers) FieldTo(args, f.key, &(spell.*f.member));
  for (const auto& f : kSpellCalls) FieldCall(args, f.key, &(spell.*f.member));
  if (args.FieldText(1, "AnimName", &text)) spell.SetAnimName(text.c_str());
  for (const FlagField& f : kSpellFlags) FieldFlag(args, f.key, f.bit, &spell.SpellFlags);

  // Must come after all the fields are read, since the record is handed over here.
  const int32_t id = SpellManager::GetInstance()->AddSpell(spell);
  if (id < 0) return args.Nil();
  ScriptingEngine::GetInstance()->Log((std::string("Registered spell \"") + spell.Name + "\" with spellFunc [" +
                                       spell.OnActivateFunc.GetFunction().GetText() + "]")
                                          .c_str());
  return args.Number(id);
}

int HOST_LOOKUP_SPELL_ID_FROM_NAME(lua_State* L) {
  const HostArgs args(L, "HOST_LOOKUP_SPELL_ID_FROM_NAME");
  std::string name;
  // A missing name gives -1 rather than nil, so the script gets a number either way.
  if (!args.Text(1, &name)) return args.Number(-1);
  return args.Number(SpellManager::GetInstance()->LookupSpellIdFromName(name.c_str()));
}

// A spell id that names a registered spell.
bool SpellArg(const HostArgs& args, int index, int32_t* id) {
  // *id is written even when no such spell exists, so callers must go by the result and not by the
  // id.
  return args.Int(index, id) && SpellManager::GetInstance()->GetSpell(*id);
}
cGameSide* SideArg(const HostArgs& args, int index) {
  int16_t side = -1;
  // Null covers both a bad argument and a side without a record, so callers test just once.
  if (!args.Side(index, false, &side)) return nullptr;
  return cGameScenarioData::GetInstance()->GetGameSide(side);
}
cMapObject* TypeArg(const HostArgs& args, int index) {
  int32_t type = -1;
  // The range is that of int16_t, checked before the cast so that a large number cannot wrap round
  // to another type's id. Negative ids within the range are passed on to the lookup.
  if (!args.Int(index, &type) || type < -32768 || type > 32767) return nullptr;
  return cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(type));
}

// A side's list holds each spell once: the answers are the same and a script that gives a spell
// every time it runs cannot grow the list without bound.
int HOST_ADD_SPELL_TO_SIDE(lua_State* L) {
  const HostArgs args(L, "HOST_ADD_SPELL_TO_SIDE");
  int32_t id = -1;
  cGameSide* side = SideArg(args, 2);
  if (!SpellArg(args, 1, &id) || !side) return args.None();
  // A linear search keeps the list in the order in which spells were given; a spell already
  // present leaves it untouched.
  if (std::find(side->m_spells.begin(), side->m_spells.end(), id) == side->m_spells.end()) side->m_spells.push_back(id);
  return args.None();
}

int HOST_SIDE_CAN_CAST_SPELL(lua_State* L) {
  const HostArgs args(L, "HOST_SIDE_CAN_CAST_SPELL");
  int16_t side = -1;
  int32_t id = -1;
  // The spell id is not checked against the registry here but goes to the manager as it is.
  // Unusable arguments count as "cannot cast" and give 0.
  if (!args.Side(1, false, &side) || !args.Int(2, &id)) return args.Number(0);
  return args.Number(SpellManager::GetInstance()->SideCanCastSpell(id, side) ? 1 : 0);
}

// Returns the position in the list, not the spell id, and -1 if the type lacks the spell. The
// position is what erase needs below.
int FindTypeSpell(const cMapObject& type, int32_t id) {
  for (int i = 0; i < type.m_spells.size(); ++i)
    if (type.m_spells[i].spellId == id) return i;
  return -1;
}

// A type offers at most two spells at once: a third takes the place of the last.
int HOST_ADD_SPELL_TO_OBJECT_TYPE(lua_State* L) {
  const HostArgs args(L, "HOST_ADD_SPELL_TO_OBJECT_TYPE");
  int32_t id = -1, atStart = 0, level = 0;
  cMapObject* type = TypeArg(args, 2);
  // All four arguments are required; without a start flag or a level nothing is added.
  if (!SpellArg(args, 1, &id) || !type || !args.Int(3, &atStart) || !args.Int(4, &level)) return args.None();
  // This test has to precede the shrinking below, or giving a type a spell it already has could
  // push out another one. The existing entry also keeps its old level and start flag.
  if (FindTypeSpell(*type, id) >= 0) return args.None();
  // With spells 4 and 9 in the list, adding 12 drops 9 and leaves 4 and 12.
  if (type->m_spells.size() >= 2) type->m_spells.resize(type->m_spells.size() - 1);
  // Any nonzero start argument is stored as -1, and the level keeps its low 8 bits, so 300 becomes
  // 44.
  type->m_spells.push_back({atStart != 0 ? -1 : 0, id, static_cast<uint8_t>(level & 0xff)});
  return args.None();
}

int HOST_REMOVE_SPELL_FROM_OBJECT_TYPE(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_SPELL_FROM_OBJECT_TYPE");
  int32_t id = -1;
  cMapObject* type = TypeArg(args, 2);
  // The id need not name a registered spell; one that the type does not carry simply changes
  // nothing.
  if (!args.Int(1, &id) || !type) return args.None();
  const int at = FindTypeSpell(*type, id);
  if (at >= 0) type->m_spells.erase(at);
  return args.None();
}

int HOST_REGISTER_EFFECT(lua_State* L) {
  const HostArgs args(L, "HOST_REGISTER_EFFECT");
  std::string name;
  // The name is the one required field, because it decides whether an effect is updated or
  // created. Nothing is returned in either case, so a script gets the id through the lookup
  // function.
  if (!args.FieldText(1, "Name", &name)) return args.None();
  EffectManager* effects = EffectManager::GetInstance();
  // Registering a known name again reuses its id, so ids already held by scripts stay valid. The
  // flags and functions that the new table omits keep their earlier values.
  int32_t id = effects->LookupEffectIdFromName(name.c_str());
  if (id < 0) id = effects->AddEffectType();
  cEffectDefinition* effect = effects->GetEffectType(id);
  effect->Name = name;
  for (const auto& f : kEffectCalls) FieldCall(args, f.key, &(effect->*f.member));
  double value = 0.0;
  // These three switches test for a positive value: 0.5 turns one on and -1 turns it off.
  if (args.FieldNumber(1, "inflict_on_attack", &value)) effect->inflict_on_attack = value > 0.0;
  if (args.FieldNumber(1, "inflict_on_defense", &value)) effect->inflict_on_defense = value > 0.0;
  if (args.FieldNumber(1, "inflict_on_range", &value)) effect->inflict_on_range = value > 0.0;
  // The plain numbers are read straight into the effect, with no conversion in between.
  args.FieldFloat(1, "infliction_chance", &effect->infliction_chance);
  args.FieldInt(1, "infliction_range", &effect->infliction_range);
  args.FieldInt(1, "particle_id", &effect->particle_id);
  // Tested differently from the inflict switches: the fraction is dropped and any nonzero rest
  // counts, so 0.5 means off and -1 means on.
  if (args.FieldNumber(1, "rebound_damage", &value)) effect->rebound_damage = std::trunc(value) != 0.0;
  args.FieldFloat(1, "rebound_damage_multiplier", &effect->rebound_damage_multiplier);
  args.FieldFloat(1, "rebound_damage_additive", &effect->rebound_damage_additive);
  // Key i fills value i, so kKeys and values must stay in the same order and both must have kCount
  // entries.
  for (int i = 0; i < cEffectModifiers::kCount; ++i)
    args.FieldFloat(1, cEffectModifiers::kKeys[i], &effect->Modifiers.values[i]);
  for (const FlagField& f : kEffectFlags) FieldFlag(args, f.key, f.bit, &effect->EffectFlags);
  ScriptingEngine::GetInstance()->Log(("Registered Effect: \"" + name + "\"").c_str());
  return args.None();
}

int HOST_LOOKUP_EFFECT_ID_FROM_NAME(lua_State* L) {
  const HostArgs args(L, "HOST_LOOKUP_EFFECT_ID_FROM_NAME");
  std::string name;
  if (!args.Text(1, &name)) return args.Number(-1);
  const int32_t id = EffectManager::GetInstance()->LookupEffectIdFromName(name.c_str());
  // An unknown name is logged, and the negative id still goes back to the script as the sign of
  // failure. A missing argument returned -1 above without a log line.
  if (id < 0) ScriptingEngine::GetInstance()->Log(("WARNING: couldnt find effect " + name).c_str());
  return args.Number(id);
}

}  // namespace

void RegisterSpellRegistrationFunctions(HostRegistrar& r) {
  // The handlers here are plain functions named after their host functions, so no lambdas are
  // needed. Each name appears again in its handler's HostArgs and must be changed together with
  // it.
  r.Family({
      {"HOST_REGISTER_SPELL", HOST_REGISTER_SPELL},
      {"HOST_ADD_SPELL_TO_SIDE", HOST_ADD_SPELL_TO_SIDE},
      {"HOST_SIDE_CAN_CAST_SPELL", HOST_SIDE_CAN_CAST_SPELL},
      {"HOST_ADD_SPELL_TO_OBJECT_TYPE", HOST_ADD_SPELL_TO_OBJECT_TYPE},
      {"HOST_REMOVE_SPELL_FROM_OBJECT_TYPE", HOST_REMOVE_SPELL_FROM_OBJECT_TYPE},
      {"HOST_LOOKUP_SPELL_ID_FROM_NAME", HOST_LOOKUP_SPELL_ID_FROM_NAME},
      {"HOST_REGISTER_EFFECT", HOST_REGISTER_EFFECT},
      {"HOST_LOOKUP_EFFECT_ID_FROM_NAME", HOST_LOOKUP_EFFECT_ID_FROM_NAME},
  });
}
