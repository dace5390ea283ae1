// A scanner that cuts a text into words, quoted strings and single punctuation characters,
// skipping blanks and "//" comments and counting lines. Each token goes, with the line of its
// last character, to add_token of the concrete tokenizer; its text is a copy kept in the
// tokenizer's own pool, valid until the tokenizer is destroyed.
#pragma once

#include "Engine/ilib/StringPool.h"

// Characters a token keeps; longer words and quoted strings are cut to this length (the rest of
// the token is still consumed, so the next token starts where it should).
constexpr int TOKENIZER_MAX_TOKEN = 255;

class Tokenizer {
public:
  StringPool pool;  // every token text; freed with the tokenizer

  Tokenizer() = default;
  virtual ~Tokenizer();
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  virtual void add_token(const char* text, int line) = 0;

  // Scans the whole NUL-terminated text once; a null text gives no tokens.
  void tokenize(const char* text);
  // A pooled copy of length characters of the text ("" when the pool cannot take it).
  const char* store_text(const char* text, int length);
};
