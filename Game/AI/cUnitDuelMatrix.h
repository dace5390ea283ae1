// The computer players' table of how army types fare against each other, made for a level at
// its combat set-up and gone with the level. Nothing fills it while a level is played: the
// computer players choose their armies by their ranking tables instead.
#pragma once

class cUnitDuelMatrix {
public:
  // Creates the table on first use.
  static cUnitDuelMatrix* GetInstance();
  static bool HasInstance();
  // The level loader's combat set-up: the table exists from here on, empty.
  static void Initialize();
  // Nothing when there is none.
  static void DestroyInstance();

  // The army types the table is laid out for; 0 while empty.
  int m_dimension = 0;

private:
  cUnitDuelMatrix() = default;
};
