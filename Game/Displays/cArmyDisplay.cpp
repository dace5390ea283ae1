/*
 * Fills in an army display and loads its main model on first use. The constructor only stores
 * names; LoadModels later has the base class load attachments and extra actors, then loads the
 * animation library, the model bound to it, and the side colour found in the model's textures.
 */
#include "Game/Displays/cArmyDisplay.h"

cArmyDisplay::cArmyDisplay(int16_t id, const char* name, const char* model, const char* folder, const char* animFile,
                           const cString (&names)[ANIM_SLOTS], int16_t attackDelay) {
  m_modelsLoaded = 0;
  // Init clears the animation file and every animation name, so it has to run before they are
  // assigned below.
  Init(id, name);
  m_kind = DISPLAY_KIND_ARMY;
  m_model.Assign(model);
  m_folder.Assign(folder);
  m_animFile.Assign(animFile);
  m_attackDelay = attackDelay;
  for (int i = 0; i < ANIM_SLOTS; ++i) m_animationName[i] = names[i];
  if (m_animationName[ANIM_SLOT_SECOND_IDLE].IsEmpty())
    m_animationName[ANIM_SLOT_SECOND_IDLE] = m_animationName[ANIM_SLOT_IDLE];
  for (cString& sound : m_sound) sound.Clear();
}

cArmyDisplay::~cArmyDisplay() = default;

void cArmyDisplay::SetSound(int type, const cString& file) {
  if (type < 0 || type >= SOUND_SLOTS) return;
  m_sound[type] = file;
}

void cArmyDisplay::LoadModels() {
  if (m_modelsLoaded) return;
  // The base call sets m_modelsLoaded, so the test above has to come first.
  cMapObjectDisplay::LoadModels();
  const char* folder = m_folder.GetText() ? m_folder.GetText() : "";
  const char* animFile = m_animFile.GetText() ? m_animFile.GetText() : "";
  m_animDef.reset(new AnimDef);
  m_animDef->load(folder, animFile);
  // An army's main model is always animated, even without an animation library of its own.
  m_actorDef.reset(new ActorDef);
  m_actorDef->load_from_files(folder, GetModelName(), 1, 1, m_animDef.get());
  DetectMainSideColour(GetModelName());
  NormaliseRenderModes(m_actorDef.get(), NORMALISE_KEEPING, NORMALISE_KEEPING);
}
