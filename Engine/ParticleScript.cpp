/*
 * Compiles a particle script into a name, a position, blend modes and a list of sequences with
 * their events. The compile method tokenizes the whole text, then descends from parse_script
 * through the system block and sequence blocks to single properties and events. All of these share
 * the tokenizer's cursor: a step that succeeds leaves it on the next unread token, and one that
 * fails returns false with the message in the tokenizer's error. Sequences join the list before
 * they are parsed, so a failure at any depth is cleaned up in one place, by clear_sequences in
 * compile.
 */
#include "Engine/ParticleScript.h"

#include "Engine/ParticleEmitterTokenizer.h"
#include "Engine/ParticleEvent.h"
#include "Engine/ilib/Util.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

// One buffer serves all scripts, so a compile overwrites the result of the one before.
char particle_compile_message[PARTICLE_MESSAGE_MAX + 1];
const char PARTICLE_MSG_SUCCESS[] = "0 error(s), you're good to go!";
const char PARTICLE_SCRIPT_VERSION[] = "1.00";

namespace {

const char kMsgTooSmall[] = "This script is too small to be valid.";
const char kMsgFirstWord[] = "First word must be ParticleSystem.";
const char kMsgSystemName[] = "Must name particle system.";
const char kMsgVersion[] = "Must have version number.";
const char kMsgSystemBrace[] = "Missing opening brace for ParticleSystem block.";
const char kMsgSystemLate[] = "Cannot specify any particle system properties after specifying sequences.";
const char kMsgEquals[] = "Expected equals sign!";
const char kMsgSystemProperty[] = "Unknown particle system property!";
const char kMsgSequenceName[] = "Must name particle sequence block!";
const char kMsgSequenceBrace[] = "Expected opening brace for particle sequence block!";
const char kMsgSequenceLate[] = "Cannot specify any sequence properties after specifying events.";
const char kMsgFileName[] = "Expected filename after texture sequence property.";
const char kMsgEventKeyword[] = "Expecting particle property after time specifier!";
const char kMsgEventType[] = "Unknown event type, or there was an error creating this event.";
const char kMsgNoFade[] = "Fading is not supported on this event.";
const char kMsgCompile[] = "Unhandled exception in ParticleEmitter::compile.";
const char kMsgTooManyEvents[] = "Too many events in this sequence.";

bool equals_ignoring_case(const char* a, const char* b) { return compare_keyword_text(a, b) == 0; }

// The text of a quoted token without `cut` characters at each end ("" when too short).
void inner_text(char (&out)[PARTICLE_NAME_MAX + 1], const char* token, int cut) {
  // With cut 1, a six-character token such as "fire" in its quotes gives 6 - 2 = 4 characters.
  const int length = static_cast<int>(std::strlen(token)) - 2 * cut;
  // A negative precision would make snprintf ignore the limit and print the rest of the token, so
  // short tokens end here.
  if (length <= 0) {
    out[0] = '\0';
    return;
  }
  std::snprintf(out, sizeof out, "%.*s", length, token + cut);
}

// Names of sequences, textures and models are written "" name "", so two characters go at each
// end; a token shorter than that names nothing.
void sequence_name(char (&out)[PARTICLE_NAME_MAX + 1], const char* token) {
  if (std::strlen(token) < 4)
    out[0] = '\0';
  else
    inner_text(out, token, 2);
}

int32_t to_int32(float value) {
  // NaN is the one value that differs from itself; it would pass both range tests below and reach
  // a cast that is undefined for it.
  if (!(value == value)) return 0;
  // Double holds both int32 limits exactly, which float does not, so the comparisons are exact.
  // 2.9 becomes 2 and -2.9 becomes -2.
  const double t = std::trunc(static_cast<double>(value));
  if (t >= 2147483647.0) return INT32_MAX;
  if (t <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(t);
}

// Low 16 bits of the truncated value, as a signed number.
int16_t to_int16(float value) {
  if (!std::isfinite(value)) return 0;
  // The remainder is brought into 0 to 65535 first, then the upper half is mapped to negatives:
  // 65537 gives 1, 40000 gives -25536, and -1 goes through 65535 back to -1.
  double m = std::fmod(std::trunc(static_cast<double>(value)), 65536.0);
  if (m < 0) m += 65536.0;
  const int v = static_cast<int>(m);
  return static_cast<int16_t>(v >= 32768 ? v - 65536 : v);
}

}  // namespace

ParticleScript::ParticleScript() : sequences(sizeof(ParticleSequence*), 30, 0) {}

ParticleScript::~ParticleScript() { clear_sequences(); }

ParticleSequence* ParticleScript::sequence(int i) const {
  // The list holds pointers, so an element is the address of a slot and must be read once more.
  // Indexes start at 1.
  auto* slot = static_cast<ParticleSequence* const*>(sequences.element(i));
  return slot ? *slot : nullptr;
}

void ParticleScript::clear_sequences() {
  // The script owns its sequences and the list knows only their pointers, so they are deleted
  // before the list is emptied.
  for (int i = 1; i <= sequences.count; ++i) delete sequence(i);
  sequences.clear(1);
}

// Matches by substring on an upper-cased copy, so the order and the length tests matter. A null
// result stands for both an unknown keyword and failed memory, and parse_event reports the two
// with one message.
ParticleEvent* ParticleScript::create_event(const char* keyword) {
  char upper[TOKENIZER_MAX_TOKEN + 1];
  size_t n = 0;
  // The bound leaves room for the terminator; a null keyword gives an empty text, which matches no
  // kind.
  for (; keyword && keyword[n] && n < TOKENIZER_MAX_TOKEN; ++n)
    upper[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(keyword[n])));
  upper[n] = '\0';
  auto has = [&](const char* part) { return std::strstr(upper, part) != nullptr; };
  if (has("SIZE")) return new (std::nothrow) ParticleEventSize;
  // COLORRED also contains COLOR; the length of exactly 5 keeps the channel keywords for the tests
  // below. VELOCITY with length 8 works the same way.
  if (has("COLOR") && n == 5) return new (std::nothrow) ParticleEventColor;
  if (has("COLORRED")) return new (std::nothrow) ParticleEventColorRed;
  if (has("COLORGREEN")) return new (std::nothrow) ParticleEventColorGreen;
  if (has("COLORBLUE")) return new (std::nothrow) ParticleEventColorBlue;
  if (has("COLORALPHA")) return new (std::nothrow) ParticleEventColorAlpha;
  if (has("VELOCITY") && n == 8) return new (std::nothrow) ParticleEventVelocity;
  if (has("VELOCITYX")) return new (std::nothrow) ParticleEventVelocityX;
  if (has("VELOCITYY")) return new (std::nothrow) ParticleEventVelocityY;
  if (has("VELOCITYZ")) return new (std::nothrow) ParticleEventVelocityZ;
  if (has("EVENTTIMER")) return new (std::nothrow) ParticleEventEventTimer;
  return nullptr;
}

bool ParticleScript::compile(const char* text) {
  clear_sequences();
  // The success text is put in first because the notes are appended to it at the end; a failure
  // replaces it.
  std::snprintf(particle_compile_message, sizeof particle_compile_message, "%s", PARTICLE_MSG_SUCCESS);
  notes_[0] = '\0';

  ParticleEmitterTokenizer tokenizer;
  tokenizer.tokenize(text);
  // Adding tokens leaves the cursor on the last one, so parsing has to go back to the first.
  tokenizer.rewind();
  if (!parse_script(tokenizer)) {
    const char* message = tokenizer.error ? tokenizer.error : kMsgCompile;
    // The text is copied while the tokenizer that holds the pointer still exists.
    std::snprintf(particle_compile_message, sizeof particle_compile_message, "%s", message);
    clear_sequences();
    return false;
  }
  // Drawn once per successful compile, each axis on its own; a failed compile leaves the old
  // position.
  position.x = util.random_float(position_range[0].x, position_range[1].x);
  position.y = util.random_float(position_range[0].y, position_range[1].y);
  position.z = util.random_float(position_range[0].z, position_range[1].z);
  // Held values are told after the success text, cut where the message ends.
  const size_t used = std::strlen(particle_compile_message);
  // The success text takes 30 characters, so the notes get PARTICLE_MESSAGE_MAX - 30; the 1 taken
  // off keeps a byte for the terminator.
  const size_t room = sizeof particle_compile_message - 1 - used;
  const size_t n = std::min(std::strlen(notes_), room);
  std::memcpy(particle_compile_message + used, notes_, n);
  particle_compile_message[used + n] = '\0';
  return true;
}

bool ParticleScript::parse_script(ParticleEmitterTokenizer& tokenizer) {
  // Also guarantees that current_token is not null below, as rewind puts the cursor on 1 only when
  // there are tokens.
  if (tokenizer.token_count() < 2) return tokenizer.fail(kMsgTooSmall);
  const Token* t = tokenizer.current_token();
  if (t->type != PTOKEN_PARTICLESYSTEM) return tokenizer.fail(kMsgFirstWord);

  if (!(t = tokenizer.next_token())) return false;
  if (t->type != PTOKEN_QUOTED) return tokenizer.fail(kMsgSystemName);
  // The system's name may be written with or without blanks inside its quotes.
  const bool padded = std::strlen(t->text) >= 4 && t->text[1] == ' ';
  // A blank after the opening quote means two characters go at each end, otherwise just the quote;
  // both spellings of Fire give the same name.
  inner_text(name, t->text, padded ? 2 : 1);

  if (!(t = tokenizer.next_token())) return false;
  if (t->type != PTOKEN_NUMBER) return tokenizer.fail(kMsgVersion);
  // Compared as text, not as a number: 1.0 is refused although it equals 1.00.
  if (std::strcmp(t->text, PARTICLE_SCRIPT_VERSION) != 0) {
    std::snprintf(built_, sizeof built_, "Version number mismatched.  The program currently supports version %s.",
                  PARTICLE_SCRIPT_VERSION);
    // The tokenizer keeps just the pointer, so the built text lives in a member that outlasts this
    // call until compile copies it.
    return tokenizer.fail(built_);
  }
  if (!(t = tokenizer.next_token())) return false;
  if (t->type != PTOKEN_OPEN_BRACE) return tokenizer.fail(kMsgSystemBrace);
  return parse_system_block(tokenizer);
}

bool ParticleScript::unexpected(ParticleEmitterTokenizer& tokenizer, const char* block) {
  std::snprintf(built_, sizeof built_, "Unexpected \"%s\" in %s Block!", tokenizer.current_token()->text, block);
  return tokenizer.fail(built_);
}

// Common start of a property: enters on the keyword and leaves on the first token of the value.
// The late test comes first, so a misplaced property is reported as such even when its equals sign
// is missing too.
bool ParticleScript::property_start(ParticleEmitterTokenizer& tokenizer, bool late, const char* late_message) {
  if (late) return tokenizer.fail(late_message);
  const Token* t = tokenizer.next_token();
  if (!t) return false;
  if (t->type != PTOKEN_EQUALS) return tokenizer.fail(kMsgEquals);
  return tokenizer.next_token() != nullptr;
}

bool ParticleScript::parse_system_block(ParticleEmitterTokenizer& tokenizer) {
  // Steps from the opening brace to the first token of the block. From here each pass of the loop
  // starts on an unread token.
  if (!tokenizer.next_token()) return false;
  bool sequence_read = false;
  for (;;) {
    const Token* t = tokenizer.current_token();
    switch (t->type) {
      case PTOKEN_CLOSE_BRACE: return true;  // whatever follows the block is not read
      case PTOKEN_EVENTSEQUENCE: {
        auto* sequence = new (std::nothrow) ParticleSequence;
        if (!sequence) return tokenizer.fail(kMsgCompile);
        sequence->init();
        // The system's blend modes are the defaults of a sequence; they are copied after init and
        // before parsing, so the block's own SOURCEBLENDING or DESTBLENDING replaces them.
        sequence->source_blend = source_blend;
        sequence->dest_blend = dest_blend;
        sequences.append(&sequence);
        // Closes the system properties for the rest of the block. A blend mode read later would
        // not reach the sequences already created.
        sequence_read = true;
        if (!parse_sequence_block(*sequence, tokenizer)) return false;
        break;
      }
      case PTOKEN_POSITION:
        if (!property_start(tokenizer, sequence_read, kMsgSystemLate)) return false;
        if (!tokenizer.parse_vector(position_range[0], position_range[1])) return false;
        break;
      case PTOKEN_NUMERIC_PROPERTY: {
        // Kept because the cursor moves on to the value before the name is compared.
        const char* keyword = t->text;
        if (!property_start(tokenizer, sequence_read, kMsgSystemLate)) return false;
        float value[2];
        if (!tokenizer.parse_number(value)) return false;
        if (equals_ignoring_case(keyword, "SOURCEBLENDING"))
          source_blend = to_int16(value[0]);
        else if (equals_ignoring_case(keyword, "DESTBLENDING"))
          dest_blend = to_int16(value[0]);
        else
          return tokenizer.fail(kMsgSystemProperty);
        break;
      }
      default: return unexpected(tokenizer, "Particle System");
    }
  }
}

bool ParticleScript::parse_sequence_block(ParticleSequence& sequence, ParticleEmitterTokenizer& tokenizer) {
  const Token* t = tokenizer.next_token();
  if (!t) return false;
  if (t->type != PTOKEN_QUOTED) return tokenizer.fail(kMsgSequenceName);
  char text[PARTICLE_NAME_MAX + 1];
  sequence_name(text, t->text);
  sequence.set_name(text);
  if (!(t = tokenizer.next_token())) return false;
  if (t->type != PTOKEN_OPEN_BRACE) return tokenizer.fail(kMsgSequenceBrace);
  if (!tokenizer.next_token()) return false;

  bool event_read = false;
  for (;;) {
    t = tokenizer.current_token();
    switch (t->type) {
      case PTOKEN_CLOSE_BRACE:
        // The order matters: sorting needs the drawn times, and link_fades stores positions in the
        // list, which a later sort would make point at other events.
        sequence.roll_event_times();
        sequence.sort_events();
        sequence.link_fades();
        // Something must follow the sequence, at least the closing brace of the system block, or
        // the script ends too early.
        return tokenizer.next_token() != nullptr;
      case PTOKEN_TEXTURE:
      case PTOKEN_MODEL: {
        const bool texture = t->type == PTOKEN_TEXTURE;
        if (event_read) return tokenizer.fail(kMsgSequenceLate);
        if (!(t = tokenizer.next_token())) return false;
        if (t->type != PTOKEN_EQUALS) return tokenizer.fail(kMsgEquals);
        if (!(t = tokenizer.next_token())) return false;
        if (t->type != PTOKEN_QUOTED) return tokenizer.fail(kMsgFileName);
        sequence_name(text, t->text);
        if (texture)
          sequence.set_texture(text);
        else
          sequence.set_model_name(text);
        // The name was taken from the current token without moving on, unlike the value readers,
        // so the cursor is advanced here.
        if (!tokenizer.next_token()) return false;
        break;
      }
      case PTOKEN_NUMERIC_PROPERTY:
      case PTOKEN_VECTOR_PROPERTY: {
        // A copy, since the type chooses the reader and the line goes into the notes after the
        // cursor has left the keyword.
        const Token keyword = *t;
        if (!property_start(tokenizer, event_read, kMsgSequenceLate)) return false;
        const bool ok = keyword.type == PTOKEN_NUMERIC_PROPERTY ? parse_numeric_property(sequence, tokenizer, keyword)
                                                                : parse_vector_property(sequence, tokenizer, keyword);
        if (!ok) return false;
        break;
      }
      case PTOKEN_COLOROP:
        if (!property_start(tokenizer, event_read, kMsgSequenceLate)) return false;
        if (!tokenizer.parse_color_op(sequence.color_op)) return false;
        break;
      case PTOKEN_ALPHAOP:
        if (!property_start(tokenizer, event_read, kMsgSequenceLate)) return false;
        if (!tokenizer.parse_alpha_op(sequence.alpha_op)) return false;
        break;
      case PTOKEN_FADE:
      case PTOKEN_AT:
      case PTOKEN_INITIAL:
      case PTOKEN_FINAL:
        // From the first event on, properties are refused. Events take their final time from
        // lifetime[1], so a LIFETIME read afterwards would not reach those already parsed.
        event_read = true;
        if (!parse_event(sequence, tokenizer)) return false;
        break;
      default: return unexpected(tokenizer, "Sequence");
    }
  }
}

// Holds a count between 0 and cap and notes a change. With a cap of 100, 250 becomes 100 and -3
// becomes 0, each with a note, while 100.9 is cut to 100 without one.
int32_t ParticleScript::capped(const char* property, int line, float value, int32_t cap) {
  const int32_t v = to_int32(value);
  const int32_t held = v < 0 ? 0 : (v > cap ? cap : v);
  if (held != v) {
    // Notes are added one after another; when the buffer is full, snprintf cuts the text and keeps
    // it terminated. They are shown only if the compile succeeds.
    const size_t used = std::strlen(notes_);
    std::snprintf(notes_ + used, sizeof notes_ - used, " %s on line %d held at %d.", property, line, held);
  }
  return held;
}

// Reads the number as a range first, then stores it by name. Properties with two fields keep both
// ends; single ones take the low end, except NUMPARTICLES, which takes the high end. A name
// without a branch is read past and changes nothing.
bool ParticleScript::parse_numeric_property(ParticleSequence& s, ParticleEmitterTokenizer& tokenizer,
                                            const Token& keyword) {
  const char* k = keyword.text;
  const int line = keyword.line;
  float v[2];
  if (!tokenizer.parse_number(v)) return false;
  auto is = [&](const char* property) { return equals_ignoring_case(k, property); };
  if (is("LIFETIME")) {
    s.lifetime[0] = v[0], s.lifetime[1] = v[1];
  } else if (is("EMITRATE")) {
    s.emit_rate[0] = s.emit_rate_copy[0] = v[0];
    s.emit_rate[1] = s.emit_rate_copy[1] = v[1];
  } else if (is("NUMPARTICLES")) {
    s.max_particles = capped("NUMPARTICLES", line, v[1], PARTICLE_MAX_PARTICLES);
  } else if (is("LOOP")) {
    s.loop = to_int32(v[0]);
  } else if (is("TIMEDELAY")) {
    // Stored in thousandths: 1.5 becomes 1500.
    s.time_delay = v[0] * 1000.0f;
  } else if (is("FOLLOWCAMERA")) {
    // The byte fields take the truncated low 8 bits, so 0.5 and 256 both store 0.
    s.follow_camera = particle_low_byte(v[0]);
  } else if (is("SELFROTATION")) {
    s.self_rotation = particle_low_byte(v[0]);
  } else if (is("SELFROTSPEED")) {
    s.self_rot_speed[0] = v[0], s.self_rot_speed[1] = v[1];
  } else if (is("HAS_ROTATION")) {
    s.has_rotation = particle_low_byte(v[0]);
  } else if (is("ROTATION_SPEED")) {
    s.rotation_speed[0] = v[0], s.rotation_speed[1] = v[1];
  } else if (is("ISSMO")) {
    s.use_models = particle_low_byte(v[0]);
  } else if (is("RCHANGE")) {
    s.random_frames = particle_low_byte(v[0]);
  } else if (is("TEXTURENUMBER")) {
    s.texture_frames = capped("TEXTURENUMBER", line, v[0], PARTICLE_MAX_TEXTURE_FRAMES);
  } else if (is("TEXTUREPERIOD")) {
    s.texture_period = v[0];
  } else if (is("ORIR")) {
    s.orir = v[0];
  } else if (is("SOURCEBLENDING")) {
    s.source_blend = to_int16(v[0]);
  } else if (is("DESTBLENDING")) {
    s.dest_blend = to_int16(v[0]);
  }
  return true;
}

// Works like parse_numeric_property, with three components to a value: the first three properties
// keep the whole range, the others just its low end.
bool ParticleScript::parse_vector_property(ParticleSequence& s, ParticleEmitterTokenizer& tokenizer,
                                           const Token& keyword) {
  const char* k = keyword.text;
  D3DVECTOR low, high;
  if (!tokenizer.parse_vector(low, high)) return false;
  auto is = [&](const char* property) { return equals_ignoring_case(k, property); };
  if (is("SPAWNDIR")) {
    s.spawn_dir[0] = low, s.spawn_dir[1] = high;
  } else if (is("EMITRADIUS")) {
    s.emit_radius[0] = low, s.emit_radius[1] = high;
  } else if (is("GRAVITY")) {
    s.gravity[0] = low, s.gravity[1] = high;
  } else if (is("ORIENTATION")) {
    s.orientation = low;
  } else if (is("SELFROTAXIS")) {
    s.self_rot_axis = low;
  } else if (is("ROTATION_CENTER")) {
    s.rotation_center = low;
  } else if (is("ROTATION_AXIS")) {
    s.rotation_axis = low;
  } else if (is("OFFSET")) {
    s.offset = low;
  }
  return true;
}

bool ParticleScript::parse_event(ParticleSequence& sequence, ParticleEmitterTokenizer& tokenizer) {
  float range[2];
  uint8_t fade = 0;
  // The time comes before the event's keyword. Its limits, 0 and the upper lifetime, are what the
  // initial and final times refer to.
  if (!tokenizer.parse_time(range, fade, 0.0f, sequence.lifetime[1])) return false;
  const Token* t = tokenizer.current_token();
  if (t->type != PTOKEN_NUMBER_EVENT && t->type != PTOKEN_VELOCITY && t->type != PTOKEN_COLOR)
    return tokenizer.fail(kMsgEventKeyword);
  ParticleEvent* event = create_event(t->text);
  if (!event) return tokenizer.fail(kMsgEventType);
  // The timer's apply relies on this refusal, as it sets the clock without looking at the fade
  // flag.
  if (fade && !event->supports_fade()) {
    delete event;
    return tokenizer.fail(kMsgNoFade);
  }
  if (!event->parse(tokenizer)) {
    // Until add_event is called the event belongs to this function, so the early exits delete it.
    delete event;
    return false;
  }
  // Lets the event look up its fade target by index later. Only the time range is stored here; the
  // time itself is drawn when the block closes.
  event->sequence = &sequence;
  event->time_range[0] = range[0];
  event->time_range[1] = range[1];
  event->fade = fade;
  if (!sequence.add_event(event)) return tokenizer.fail(kMsgTooManyEvents);
  return true;
}
