/*
 * Splits text with a four-state machine in tokenize: between tokens, inside a word, inside quotes,
 * inside a comment. Characters gather in a fixed buffer, and each finished token is copied into
 * the pool before add_token sees it, so the buffer can be reused at once.
 */
#include "Engine/Tokenizer.h"

#include <cctype>

namespace {

bool is_punctuation(char c) { return c == '(' || c == ')' || c == ',' || c == '{' || c == '}' || c == ':' || c == '/'; }

}  // namespace

Tokenizer::~Tokenizer() { pool.clear(); }

const char* Tokenizer::store_text(const char* text, int length) {
  const char* copy = pool.add(text, length);
  return copy ? copy : "";
}

void Tokenizer::tokenize(const char* text) {
  if (!text) return;
  enum State { BETWEEN, WORD, QUOTED, COMMENT };
  State state = BETWEEN;
  char buffer[TOKENIZER_MAX_TOKEN + 1];
  int length = 0;
  int line = 1;

  auto append = [&](char c) {
    if (length < TOKENIZER_MAX_TOKEN) buffer[length++] = c;
  };
  // Empties the buffer for the next token, which is why a word must be emitted before a
  // punctuation mark or quote is appended.
  auto emit = [&]() {
    buffer[length] = '\0';
    add_token(store_text(buffer, length), line);
    length = 0;
  };

  for (const char* p = text; *p; ++p) {
    const char c = *p;
    switch (state) {
      case COMMENT:
        if (c == '\n') state = BETWEEN;
        break;
      case QUOTED:
        append(c);
        // Both quote marks stay in the token, so a receiver can tell "abc" in quotes from the bare
        // word.
        if (c == '"') {
          emit();
          state = BETWEEN;
        }
        break;
      case BETWEEN:
      case WORD:
        if (std::isspace(static_cast<unsigned char>(c))) {
          if (state == WORD) emit();
          // Tested before the punctuation case, which would otherwise give two single slash
          // tokens.
          state = BETWEEN;
        } else if (c == '/' && p[1] == '/') {
          if (state == WORD) emit();
          state = COMMENT;
          ++p;  // the second slash; a line feed cannot hide behind it
        } else if (is_punctuation(c)) {
          if (state == WORD) emit();
          append(c);
          emit();
          state = BETWEEN;
        } else if (c == '"') {
          if (state == WORD) emit();
          append(c);
          state = QUOTED;
        } else {
          append(c);
          state = WORD;
        }
        break;
    }
    if (c == '\n') ++line;
  }
  if (state == WORD || state == QUOTED) emit();
}
