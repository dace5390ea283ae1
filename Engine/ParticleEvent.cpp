/*
 * Turns sequence events into changes on a particle. During compilation each event reads its own
 * value; later, apply sets the field from a random draw, unless the event fades, and then works
 * out a rate per second toward the next fading event of the same kind. Value and rate live in the
 * Particle, so the event applied last to a field decides its rate. The sequence link, times and
 * next_fade must be in place before apply, since fade_target and fade_span read them.
 */
#include "Engine/ParticleEvent.h"

#include "Engine/Particle.h"
#include "Engine/ParticleEmitterTokenizer.h"
#include "Engine/ParticleSequence.h"
#include "Engine/ilib/Util.h"

const ParticleEvent* ParticleEvent::fade_target() const {
  // Indexes start at 1, so 0 means that no fading event follows.
  if (!sequence || next_fade < 1) return nullptr;
  const ParticleEvent* target = sequence->event(next_fade);
  // The link is only ever made between events of one kind; anything else is no target.
  return target && target->kind == kind ? target : nullptr;
}

float ParticleEvent::fade_span(const ParticleEvent& target) const {
  const float d = target.time - time;
  // Two events may share a time, say 2.0; dividing by 1 instead of 0 then keeps the rate finite.
  return d == 0.0f ? 1.0f : d;
}

bool ParticleEvent::parse_equals(ParticleEmitterTokenizer& tokenizer, const char* message) const {
  // Starts on the keyword and ends on the first token of the value, where the tokenizer's readers
  // expect the cursor.
  const Token* t = tokenizer.next_token();
  if (!t) return false;
  if (t->type != PTOKEN_EQUALS) return tokenizer.fail(message);
  return tokenizer.next_token() != nullptr;
}

bool ParticleEventNumber::parse(ParticleEmitterTokenizer& tokenizer) {
  return parse_equals(tokenizer, missing_equals_message()) && tokenizer.parse_number(value);
}

void ParticleEventNumber::apply_float(float& field, float& rate) const {
  // A fading event leaves the field at what the stepping reached, so the value does not jump at
  // its time.
  if (!fade) field = util.random_float(value[0], value[1]);
  const auto* target = static_cast<const ParticleEventNumber*>(fade_target());
  if (!target) {
    // Stops a change that an earlier event may have started.
    rate = 0.0f;
    return;
  }
  const float aim = util.random_float(target->value[0], target->value[1]);
  // Must follow the set above: 2 at time 1 aiming at 6 at time 3 gives (6 - 2) / 2 = 2 per second.
  rate = (aim - field) / fade_span(*target);
}

void ParticleEventNumber::apply_channel(uint8_t& channel, float& rate) const {
  // A draw of 300 stores 44, its low 8 bits.
  if (!fade) channel = particle_low_byte(util.random_float(value[0], value[1]));
  const auto* target = static_cast<const ParticleEventNumber*>(fade_target());
  if (!target) {
    rate = 0.0f;
    return;
  }
  // The target is the draw itself, not cut to 8 bits: the stepping stops the channel at 255.
  const float aim = util.random_float(target->value[0], target->value[1]);
  rate = (aim - static_cast<float>(channel)) / fade_span(*target);
}

void ParticleEventSize::apply(Particle& p) { apply_float(p.size, p.size_rate); }
void ParticleEventColorRed::apply(Particle& p) { apply_channel(p.color[0], p.red_rate); }
void ParticleEventColorGreen::apply(Particle& p) { apply_channel(p.color[1], p.green_rate); }
void ParticleEventColorBlue::apply(Particle& p) { apply_channel(p.color[2], p.blue_rate); }
void ParticleEventColorAlpha::apply(Particle& p) { apply_channel(p.color[3], p.alpha_rate); }
void ParticleEventVelocityX::apply(Particle& p) { apply_float(p.velocity.x, p.acceleration.x); }
void ParticleEventVelocityY::apply(Particle& p) { apply_float(p.velocity.y, p.acceleration.y); }
void ParticleEventVelocityZ::apply(Particle& p) { apply_float(p.velocity.z, p.acceleration.z); }

void ParticleEventEventTimer::apply(Particle& p) {
  // The compiler refuses a fading timer, so the clock is set whatever the flag says.
  p.event_clock = util.random_float(value[0], value[1]);
}

bool ParticleEventColor::parse(ParticleEmitterTokenizer& tokenizer) {
  return parse_equals(tokenizer, "Expecting = after Color.") && tokenizer.parse_color(low, high);
}

void ParticleEventColor::draw(float out[4]) const {
  const int a = util.random(256);
  // One weight serves all three channels, so the result lies on the line between the two colours:
  // a = 64 with low 100 and high 200 gives (6400 + 38400) >> 8 = 175.
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>((a * low[i] + (256 - a) * high[i]) >> 8);
  out[3] = static_cast<float>(util.random_range(low[3], high[3]));
}

void ParticleEventColor::apply(Particle& p) {
  if (!fade) {
    float c[4];
    draw(c);
    for (int i = 0; i < 4; ++i) p.color[i] = static_cast<uint8_t>(c[i]);
  }
  float* rates[4] = {&p.red_rate, &p.green_rate, &p.blue_rate, &p.alpha_rate};
  const auto* target = static_cast<const ParticleEventColor*>(fade_target());
  if (!target) {
    for (float* r : rates) *r = 0.0f;
    return;
  }
  float aim[4];
  target->draw(aim);
  const float span = fade_span(*target);
  for (int i = 0; i < 4; ++i) *rates[i] = (aim[i] - static_cast<float>(p.color[i])) / span;
}

bool ParticleEventVelocity::parse(ParticleEmitterTokenizer& tokenizer) {
  return parse_equals(tokenizer, "Expecting = after Velocity.") && tokenizer.parse_vector(low, high);
}

void ParticleEventVelocity::apply(Particle& p) {
  if (!fade) {
    p.velocity.x = util.random_float(low.x, high.x);
    p.velocity.y = util.random_float(low.y, high.y);
    p.velocity.z = util.random_float(low.z, high.z);
  }
  const auto* target = static_cast<const ParticleEventVelocity*>(fade_target());
  if (!target) {
    // Without a target the velocity stays constant as far as this event goes.
    p.acceleration = {0, 0, 0};
    return;
  }
  const float span = fade_span(*target);
  const float x = util.random_float(target->low.x, target->high.x);
  const float y = util.random_float(target->low.y, target->high.y);
  const float z = util.random_float(target->low.z, target->high.z);
  p.acceleration = {(x - p.velocity.x) / span, (y - p.velocity.y) / span, (z - p.velocity.z) / span};
}
