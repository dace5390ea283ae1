// A base's research choice: the unresearched techs and spells of its attached buildings weighed
// by fixed tables for the side's race, the best one queued when the base can pay for it.
#include <algorithm>
#include <cstring>

#include "Game/AI/AIBuildCodes.h"
#include "Game/AI/AISideLists.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

// The first two values index the second dimension of m_productionOptions and are passed on to the
// production queue as the item's kind, so they can't be renumbered freely. kCandidates is the
// length of the ranking and not a kind.
enum { kTechKind = 2, kSpellKind = 3, kCandidates = 4 };

// The default stands for a name found in no table. ChooseResearch drops a choice that is
// recognised but not wanted, so an unlisted one stays in the running at 0.05.
struct Decision {
  bool recognised = false;
  bool wanted = false;
  float weight = 0.05f;
};

struct Standing {
  // Points into the caller's local copy of the side's resources, so a Standing must not outlive
  // that copy.
  const float* stock = nullptr;
  // 0 without a matching portal, otherwise 2 to 5, as GetPortalLevel returns it.
  int32_t portal = 0;  // E
  int32_t armies = 0;  // F
  int32_t realm = 0;
};

// Unit types indexed by the clamped realm, 0 to 6. This table and the next need seven entries
// each, in the same order.
constexpr int16_t kRealmFirst[] = {1003, 1103, 1203, 1303, 1403, 1503, 1604};
constexpr int16_t kRealmSecond[] = {1004, 1104, 1204, 1304, 1404, 1504, 1605};
constexpr int16_t kHusk = 1700;

bool Is(const char* name, const char* row) { return std::strcmp(name, row) == 0; }

Decision Row(bool wanted, float weight) { return Decision{true, wanted, weight}; }

// A row wanted while a stock is below a mark; its weight the shortfall over the divisor, or the
// plain 0.05 without one.
struct Threshold {
  const char* name;
  int32_t resource;
  // A divisor of 0 selects the flat 0.05 weight.
  float below, divisor;
};

template <size_t N>
bool MatchThreshold(const Threshold (&rows)[N], const char* n, const float* stock, Decision* out) {
  // A name that matches ends the search even when the stock is high enough: the result is then
  // recognised and unwanted, which is not the same as the false returned for an unknown name. On
  // false, `out` is untouched.
  for (const Threshold& row : rows) {
    if (!Is(n, row.name)) continue;
    const float amount = stock[row.resource];
    *out = Row(amount<row.below, row.divisor> 0 ? (row.below - amount) / row.divisor : 0.05f);
    return true;
  }
  return false;
}

Decision MortalTech(const char* n, const float* stock) {
  enum { F = cResourceAmounts::FOOD };
  // With 40 food all_plow1 is wanted at (100 - 40) / 200 = 0.3. At 100 food or more it is
  // unwanted, so its zero or negative weight is never compared.
  static const Threshold kPlows[] = {{"all_plow1", F, 100, 200},
                                     {"all_plow2", F, 120, 280},
                                     {"all_plow3", F, 140, 380},
                                     {"all_plow4", F, 160, 480},
                                     {"all_plow5", F, 200, 580}};
  Decision plow;
  if (MatchThreshold(kPlows, n, stock, &plow)) return plow;
  struct Fixed {
    const char* name;
    bool wanted;
    float weight;
  };
  // all_mining5 is listed as unwanted, which keeps it out of the queue; without its row it would
  // fall back to the default and compete at 0.05.
  static const Fixed kFixed[] = {{"all_mining1", true, 0.65f},       {"all_mining2", true, 0.6f},
                                 {"all_mining3", true, 0.55f},       {"all_mining4", true, 0.04f},
                                 {"all_mining5", false, 0.03f},      {"all_summonshero", true, 0.2f},
                                 {"all_summonsgreater", true, 0.05f}};
  for (const Fixed& row : kFixed)
    if (Is(n, row.name)) return Row(row.wanted, row.weight);
  return Decision();
}

// Weighs a spell by how many units of the listed types the player has. The first row with the name
// decides.
Decision MortalSpell(const char* n, cAIPlayer& player) {
  struct SpellRow {
    const char* name;
    // Shorter lists are filled up with zeros by the initialiser, and the count skips those.
    int16_t types[4];
    int32_t above;
    float weight;
  };
  static const SpellRow kRows[] = {
      {"PriestHealing", {2, 108}, 1, 0.7f},
      {"PhilosopherHealing", {202}, 1, 0.7f},
      {"FlamenHealing", {307}, 1, 0.7f},
      {"ThyleHealing", {407}, 1, 0.7f},
      {"HeroHealing", {5, 102, 208, 405}, 0, 0.6f},
      {"SpeedOfBast", {2}, 15, 0.02f},
      {"IlluminatiHealing", {1704}, 2, 0.7f},
      {"LightOfAhkon", {1704}, 2, 0.1f},
      {"BurningSun", {7}, 0, 0.1f},
      {"CallToArms", {4}, 1, 0.1f},
      {"Heroism", {5}, 1, 0.2f},
      {"Frenzy", {108}, 10, 0.02f},
      {"CallOfAnu", {101}, 1, 0.02f},
      {"MightOfAnu", {102}, 0, 0.02f},
      {"MindBite", {100}, 0, 0.1f},
      {"Lightening360", {200}, 0, 0.2f},
      {"Fortitude", {201}, 1, 0.2f},
      {"HecatonchiresPower", {208}, 1, 0.1f},
      {"MindDrain", {202}, 15, 0.02f},
      {"MarsAttack", {300}, 0, 0.1f},
      {"MightOfJupiter", {306}, 1, 0.1f},
      {"LightOfApollo", {306}, 2, 0.1f},
      {"DianaSight", {305}, 0, 0.1f},
      {"FlamenMartialis", {307}, 3, 0.02f},
      {"ThunderHammer", {406}, 0, 0.1f},
      {"SymbelRite", {407}, 0, 0.02f},
      {"Valiancy", {404}, 2, 0.1f},
      {"PowerOfArthur", {405}, 1, 0.1f},
  };
  for (const SpellRow& row : kRows) {
    if (!Is(n, row.name)) continue;
    int32_t count = 0;
    for (int16_t type : row.types)
      if (type > 0) count += player.GetUnitCount(type);
    // The count must exceed the mark: PriestHealing, with a mark of 1, is wanted from two units
    // on, and one of type 2 plus one of type 108 will do.
    return Row(count > row.above, row.weight);
  }
  return Decision();
}

Decision DemonTech(const char* n, const Standing& s, cAIPlayer& player) {
  enum { B = cResourceAmounts::BLOOD, S = cResourceAmounts::STONE };
  // A zero divisor throughout: these rows are either wanted at 0.05 or dropped, however large the
  // shortfall.
  static const Threshold kStocks[] = {{"blood_excess1", B, 100, 0}, {"blood_excess2", B, 120, 0},
                                      {"blood_excess3", B, 140, 0}, {"blood_excess4", B, 160, 0},
                                      {"blood_excess5", B, 200, 0}, {"stone_excess1", S, 300, 0},
                                      {"stone_excess2", S, 200, 0}, {"stone_excess3", S, 200, 0},
                                      {"stone_excess4", S, 200, 0}, {"stone_excess5", S, 200, 0}};
  Decision excess;
  if (MatchThreshold(kStocks, n, s.stock, &excess)) return excess;
  static const char* const kSummons[] = {"demonicsummons1", "demonicsummons2", "demonicsummons3", "demonicsummons4",
                                         "demonicsummons5"};
  // Summons 1 needs more than 8 armies and the higher ones more than 15. With portal level 3 and
  // 16 armies, summons 1 to 3 are wanted and 4 and 5 are not.
  for (int32_t level = 1; level <= 5; ++level)
    if (Is(n, kSummons[level - 1]))
      return Row((level == 5 ? s.portal == 5 : s.portal >= level) && s.armies > (level == 1 ? 8 : 15), 0.05f);
  // Keeps the index inside the two seven-entry realm tables, whatever number the building type
  // carries.
  const int32_t realm = std::clamp<int32_t>(s.realm, 0, 6);
  if (Is(n, "realmsofmagic1")) return Row(s.portal >= 2, 0.05f);
  if (Is(n, "realmsofmagic2")) return Row(s.portal >= 2 && player.GetUnitCount(kHusk) > 3, 0.05f);
  if (Is(n, "realmsofmagic3")) return Row(s.portal >= 3 && player.GetUnitCount(kRealmFirst[realm]) > 1, 0.05f);
  if (Is(n, "realmsofmagic4")) return Row(s.portal >= 4 && player.GetUnitCount(kRealmSecond[realm]) > 0, 0.05f);
  return Decision();
}

struct Candidate {
  // Borrowed from the attached building's option list, so it holds only while that list is
  // unchanged.
  const ProductionOption* option;
  int32_t buildingId;
  int32_t kind;
  float weight;
};

// Keeps the four heaviest, heaviest first; of equal weights the one met first stays in front.
void Offer(Candidate (&list)[kCandidates], int32_t& count, const Candidate& candidate) {
  int32_t at;
  if (count < kCandidates) {
    at = count++;
  } else if (candidate.weight > list[kCandidates - 1].weight) {
    // The lightest entry gives way, then the new one climbs. Offering 0.3 to 0.6, 0.4, 0.2, 0.05
    // leaves 0.6, 0.4, 0.3, 0.2.
    at = kCandidates - 1;
  } else {
    return;
  }
  list[at] = candidate;
  while (at > 0 && list[at - 1].weight < list[at].weight) {
    std::swap(list[at - 1], list[at]);
    --at;
  }
}

}  // namespace

// Takes the level from how far the portal's type id lies past the portal id stored in its parent
// lair's type. Offsets 1 to 4 give levels 2 to 5; any other offset, a missing lair or a side that
// is not demonic gives 0.
int32_t cAIPlayer::GetPortalLevel() const {
  const cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(m_side));
  if (!side || !cStatisticsManager::IsDemonSide(m_side)) return 0;
  int32_t level = 0;
  ailists::ForEachBuildingOf(m_side, [&](cBuildingInstance& portal) {
    // The walk can't be stopped from inside the callback, so once a level is found the remaining
    // buildings are passed over here.
    if (level != 0 || portal.m_kind != BK_PORTAL) return;
    const cBuildingInstance* lair = AIBuildingById(portal.m_parent);
    const cBuilding* lairType = lair && lair->m_kind == BK_LAIR ? lair->GetBuildingType() : nullptr;
    if (!lairType) return;
    const int32_t d = portal.m_typeId - lairType->m_aiIds.mportal;
    if (d > 0 && d < 5) level = d + 1;
  });
  return level;
}

void cAIPlayer::ChooseResearch(int32_t baseId, AIBase& base) {
  // Accrues before the early returns, so the base's pool grows even when nothing is chosen. The
  // clamp keeps a negative clock from becoming a huge unsigned time.
  base.pool.Accrue(static_cast<uint32_t>(std::max(cGameTimer::GetInstance()->m_total, 0)));
  const cBuildingInstance* building = AIBuildingById(baseId);
  cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(m_side));
  if (!building || !side) return;
  const bool demon = side->m_race == cSide::kDemon;
  const cResourceAmounts stock = side->m_resources;
  Standing standing;
  standing.stock = stock.m_amount;
  standing.portal = GetPortalLevel();
  standing.armies = cActiveObjectInstanceManager::GetInstance()->GetArmyCount(static_cast<int16_t>(m_side));
  const cBuilding* type = building->GetBuildingType();
  standing.realm = type ? std::max<int32_t>(type->m_aiIds.civ, 0) : 0;

  Candidate list[kCandidates];
  int32_t count = 0;
  // Techs are offered before spells, and Offer keeps the earlier of equal weights in front, so a
  // tech wins a tie.
  for (int32_t kind : {kTechKind, kSpellKind}) {
    const float factor = GetBias(kind == kTechKind ? RESEARCH_BIAS : SPELL_RESEARCH_BIAS);
    for (InstanceId attachedId : building->m_attached) {
      const cBuildingInstance* attached = AIBuildingById(attachedId);
      if (!attached) continue;
      const int race = attached->GetRace();
      if (race < 0 || race >= cBuildingInstance::kRaces) continue;
      for (const ProductionOption& option : attached->m_productionOptions[race][kind]) {
        const char* name = nullptr;
        bool known = false;
        if (kind == kTechKind) {
          // An option naming no record is data the game cannot research: passed over.
          const cTech* tech = cTechManager::GetInstance()->GetTechById(option.id);
          if (!tech) continue;
          // A local tech is known per building, any other per side.
          known = tech->m_localTech ? attached->HasLocalTech(tech->m_id) : tech->m_researched[m_side & 7] != 0;
          name = tech->m_name.GetText();
        } else {
          name = SpellManager::GetInstance()->GetSpellName(option.id);
          if (!name) continue;
          known = std::find(side->m_spells.begin(), side->m_spells.end(), option.id) != side->m_spells.end();
        }
        if (known || option.limit < 1.0f) continue;
        // The tables compare with strcmp, which needs a real string. A tech without a name matches
        // no row and gets the default.
        if (!name) name = "";
        // Spells of a demon side keep this default, so they all weigh 0.05 times the spell bias.
        Decision decision;
        if (kind == kTechKind)
          decision = demon ? DemonTech(name, standing, *this) : MortalTech(name, standing.stock);
        else if (!demon)
          decision = MortalSpell(name, *this);
        const float weight = decision.weight * factor;
        if (decision.recognised && !decision.wanted) continue;
        // Written as a negation so that a weight that is not a number is dropped too.
        if (!(weight > 0.001f)) continue;
        Offer(list, count, Candidate{&option, attachedId, kind, weight});
      }
    }
  }
  if (count == 0) return;
  // Only the heaviest choice is tried. When it can't be paid for, the base queues nothing instead
  // of taking the next one.
  const Candidate& best = list[0];
  const cResourceAmounts cost = best.option->cost;
  // The price always has to be covered by the base's pool. A demon side must also cover it from
  // its real stock, and it goes to the queue as the charge; any other side passes a default
  // charge.
  const cResourceAmounts charge = demon ? cost : cResourceAmounts();
  if (!base.pool.m_amount.CanAfford(cost) || !stock.CanAfford(charge)) return;
  // The list size before and after the insert is how a refused item is noticed.
  const int32_t before = m_buildings.GetList(1).size();
  m_buildings.InsertByTypeId(1, best.option->id, best.kind, 0, 1, charge, best.buildingId, AIRequester());
  // A full queue took nothing, and nothing is paid for it.
  if (m_buildings.GetList(1).size() != before) base.pool.m_amount = base.pool.m_amount - cost;
}
