/*
 * Gives a side its starting values and moves them to and from a stream. ReadFields and WriteFields
 * must name the same fields in the same order and width, under the same version checks, or every
 * later value is read from the wrong place.
 */
#include "Game/Session/cSide.h"

#include <cstring>

#include "Game/Session/GameMode.h"

namespace {

// An editor loading a file from before sides had chosen colours gives each its slot's colour.

}  // namespace

cSide::cSide(int16_t index)
    : m_index(static_cast<uint8_t>(index)), m_team(static_cast<uint8_t>(index)), m_colour(DefaultColour(index)) {}

int16_t cSide::Load(cFile& stream, int32_t version) { return LoadWhole(*this, stream, version); }

int16_t cSide::Save(cFile& stream, int32_t version) const { return SaveWhole(*this, stream, version); }

void cSide::Init() {
  m_controller = kComputer;
  m_civilisation = 0;
  m_aiLevel = 1;
  m_team = m_index;
  m_race = kMortal;
  m_startingUnits = 2;
  m_resourceLevel = 1;
  m_colour = DefaultColour(m_index);
}

void cSide::ReadFields(FieldReader& in, int32_t version) {
  m_controller = in.I32();
  m_civilisation = in.I16();
  m_aiLevel = in.I32();
  m_team = in.U8();
  m_race = in.I32();
  m_startingUnits = in.I32();
  m_resourceLevel = in.I32();
  if (version >= 20) m_colour = in.I16();
  // Comes after the read above: a version 22 file has its colour taken from the stream to keep the
  // place, then replaced in the editor.
  if (version < 25 && cGameMode::Get().IsLoadingEditor()) m_colour = DefaultColour(m_index);
  if (version >= 47) {
    // The text ends at the first zero; a field without one holds all 32 characters.
    char field[kNameField + 1] = {};
    in.Bytes(field, kNameField);
    m_name.Assign(field);
  }
}

void cSide::WriteFields(FieldWriter& out, int32_t version) const {
  out.I32(m_controller);
  out.I16(m_civilisation);
  out.I32(m_aiLevel);
  out.U8(m_team);
  out.I32(m_race);
  out.I32(m_startingUnits);
  out.I32(m_resourceLevel);
  if (version >= 20) out.I16(m_colour);
  if (version >= 47) {
    char field[kNameField] = {};
    // Copies at most 31 characters, so the last byte stays zero; a 40-character name is cut, and a
    // null one is written as zeros.
    if (m_name.GetText()) std::strncpy(field, m_name.GetText(), kNameField - 1);
    out.Bytes(field, kNameField);
  }
}
