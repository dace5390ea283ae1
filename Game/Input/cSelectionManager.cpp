// The selection's drag box, as the input handlers see it.
#include "Game/VQRMain/VQRMainNeeds.h"

// Not built yet: the drag box; none is ever drawn.
bool cSelectionManager::IsDragSelecting() { return false; }
// Not built yet: the drag box.
void cSelectionManager::SetDragStart(int16_t, int16_t) {}
