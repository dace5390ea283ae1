// Who hears that a modification changed what production costs the local player: the production
// info panel shows its costs anew. The modification manager calls it; the panel implements it
// and the application registers it in one place (the game's static objects).
#pragma once

class cCostListener {
public:
  virtual void CostsChanged() = 0;

  // The listener in effect; null: none.
  static void Register(cCostListener* listener);
  // Tells the registered listener, if any.
  static void NotifyCostsChanged();

protected:
  ~cCostListener() = default;
};
