/*
 * Keeps one global pointer to the registered book, null until Register is called.
 */
#include "Game/GameData/cResourceBook.h"

namespace {
cResourceBook* s_book = nullptr;
}  // namespace

void cResourceBook::Register(cResourceBook* book) { s_book = book; }

cResourceBook* cResourceBook::Get() { return s_book; }
