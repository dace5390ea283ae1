/*
 * Resets the ownership of a scenario's building records and moves their fields to and from a
 * stream. LoadWhole and SaveWhole call ReadFields and WriteFields; each derived class runs the
 * base version first, then its own fields, with the event scripts last. The stream holds no field
 * names, so a reader and its writer must agree on order, width and version checks. Errors collect
 * in the FieldReader or FieldWriter passed along, which is why these methods return nothing.
 */
#include "Game/Session/cBuildingOptions.h"

#include "Game/Objects/cActiveObjectInstanceManager.h"

void cBuildingOptions::ResetOwner() {
  m_owner = kNeutralSide;
  // Negative ids are marks, not buildings; 16 bits never reach past the object table.
  if (m_instanceId < 0) return;
  cMapObjectActiveInstance* building = cActiveObjectInstanceManager::GetInstance()->GetObject(m_instanceId);
  // A building that is already neutral is left alone, so resetting twice does not change its side
  // again.
  if (building && building->GetSide() != kNeutralSide) building->ChangeSide(kNeutralSide, -1, 1);
}

// The stored kind overwrites the constructor's: the list a record is in decides its class.
void cBuildingOptions::ReadFields(FieldReader& in, int32_t) {
  // This shared head takes 16 bytes: 4 for the kind, 2 each for id, x, y and owner, 4 for the
  // heading.
  m_kind = in.I32();
  m_instanceId = in.I16();
  m_position.x = in.I16();
  m_position.y = in.I16();
  m_owner = in.I16();
  m_heading = in.F32();
}

void cBuildingOptions::WriteFields(FieldWriter& out, int32_t) const {
  out.I32(m_kind);
  out.I16(m_instanceId);
  out.I16(m_position.x);
  out.I16(m_position.y);
  out.I16(m_owner);
  out.F32(m_heading);
}

void cBuildingOptions::ReadEventScripts(FieldReader& in, int32_t version) {
  // The scripts read from the raw stream, past the reader's own stop after a failure, so that stop
  // has to be repeated here.
  if (!in.Ok()) return;
  in.Take(m_eventScripts.Load(in.Stream(), ScenarioAt(version)));
}

void cBuildingOptions::WriteEventScripts(FieldWriter& out, int32_t version) const {
  if (!out.Ok()) return;
  // Take keeps the first failure, so SaveWhole returns the scripts' status only if every earlier
  // field went well.
  out.Take(m_eventScripts.Save(out.Stream(), ScenarioAt(version)));
}

void cCityOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_aligned = 0;
  m_alignedSide = kNoSide;
  m_startCandidate = 0;
  // Only the way of choosing is reset; m_typeId keeps the type the record had.
  m_typeMode = kFixedType;
}

// The reserved flags stand before the site count in the stream.
void cCityOptions::ReadFields(FieldReader& in, int32_t version) {
  cBuildingOptions::ReadFields(in, version);
  m_aligned = in.U8();
  m_alignedSide = in.U8();
  m_startCandidate = in.U8();
  m_typeMode = in.I32();
  m_typeId = in.I16();
  // The five bytes must be read even though nothing uses them, or the site count would come from
  // the wrong place. The fixed part of a city is 32 bytes, these included.
  in.Bytes(m_reservedFlags, kReservedFlags);
  m_siteCount = in.I16();
  ReadEventScripts(in, version);
}

void cCityOptions::WriteFields(FieldWriter& out, int32_t version) const {
  cBuildingOptions::WriteFields(out, version);
  out.U8(m_aligned);
  out.U8(m_alignedSide);
  out.U8(m_startCandidate);
  out.I32(m_typeMode);
  out.I16(m_typeId);
  out.Bytes(m_reservedFlags, kReservedFlags);
  out.I16(m_siteCount);
  WriteEventScripts(out, version);
}

// Clears the same ties as a city does, but kFixedType here is the lair's own enumerator.
void cLairOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_aligned = 0;
  m_alignedSide = kNoSide;
  m_startCandidate = 0;
  m_typeMode = kFixedType;
}

void cLairOptions::ReadFields(FieldReader& in, int32_t version) {
  cBuildingOptions::ReadFields(in, version);
  m_aligned = in.U8();
  m_alignedSide = in.U8();
  m_startCandidate = in.U8();
  m_typeMode = in.I32();
  m_typeId = in.I16();
  // Unlike a city, a lair has no reserved flags before its count, so its fixed part is 27 bytes.
  m_portalCount = in.I16();
  ReadEventScripts(in, version);
}

void cLairOptions::WriteFields(FieldWriter& out, int32_t version) const {
  cBuildingOptions::WriteFields(out, version);
  out.U8(m_aligned);
  out.U8(m_alignedSide);
  out.U8(m_startCandidate);
  out.I32(m_typeMode);
  out.I16(m_typeId);
  out.I16(m_portalCount);
  WriteEventScripts(out, version);
}

void cVillageOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_typeMode = 0;
}

void cVillageOptions::ReadFields(FieldReader& in, int32_t version) {
  cBuildingOptions::ReadFields(in, version);
  m_typeMode = in.I32();
  m_typeId = in.I16();
  ReadEventScripts(in, version);
}

void cVillageOptions::WriteFields(FieldWriter& out, int32_t version) const {
  cBuildingOptions::WriteFields(out, version);
  out.I32(m_typeMode);
  out.I16(m_typeId);
  WriteEventScripts(out, version);
}

void cSiteOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_randomType = 0;
}

// Sites and portals carry event functions from version 5.
void cSiteOptions::ReadFields(FieldReader& in, int32_t version) {
  cBuildingOptions::ReadFields(in, version);
  m_typeId = in.I16();
  m_parentId = in.I32();
  m_randomType = in.U8();
  // An older stream has no script block here, and reading one would eat into the next record. The
  // scratch copy starts from the record being loaded, so that record's present scripts then stay.
  if (version >= 5) ReadEventScripts(in, version);
}

void cSiteOptions::WriteFields(FieldWriter& out, int32_t version) const {
  cBuildingOptions::WriteFields(out, version);
  out.I16(m_typeId);
  out.I32(m_parentId);
  out.U8(m_randomType);
  // Must test the same version as the reader: a version 4 site ends after its 23 fixed bytes.
  if (version >= 5) WriteEventScripts(out, version);
}

void cPortalOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_randomType = 0;
}

void cPortalOptions::ReadFields(FieldReader& in, int32_t version) {
  cBuildingOptions::ReadFields(in, version);
  // A portal stores its parent first and in 16 bits, whereas a site stores its type first and its
  // parent in 32, so the two layouts are not interchangeable.
  m_parentId = in.I16();
  m_typeId = in.I16();
  m_randomType = in.U8();
  if (version >= 5) ReadEventScripts(in, version);
}

void cPortalOptions::WriteFields(FieldWriter& out, int32_t version) const {
  cBuildingOptions::WriteFields(out, version);
  out.I16(m_parentId);
  out.I16(m_typeId);
  out.U8(m_randomType);
  if (version >= 5) WriteEventScripts(out, version);
}

void cDemonStoneOptions::ReadFields(FieldReader& in, int32_t version) {
  cBuildingOptions::ReadFields(in, version);
  m_typeId = in.I16();
  // Demon stones read their scripts at every version, without the check that sites and portals
  // make.
  ReadEventScripts(in, version);
}

void cDemonStoneOptions::WriteFields(FieldWriter& out, int32_t version) const {
  cBuildingOptions::WriteFields(out, version);
  out.I16(m_typeId);
  WriteEventScripts(out, version);
}

void cStrategicPointOptions::ReadFields(FieldReader& in, int32_t version) {
  cBuildingOptions::ReadFields(in, version);
  m_typeId = in.I16();
  ReadEventScripts(in, version);
}

// Same layout as a demon stone, 18 bytes and then the scripts; the stored kind tells them apart.
void cStrategicPointOptions::WriteFields(FieldWriter& out, int32_t version) const {
  cBuildingOptions::WriteFields(out, version);
  out.I16(m_typeId);
  WriteEventScripts(out, version);
}
