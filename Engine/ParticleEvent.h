// The timed lines of a particle sequence. At its time an event gives a particle a new value
// drawn from its range (size, colour, a colour channel, velocity, a velocity component or the
// event clock) and starts the steady change toward the next "FADE SO" event of its kind.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

class ParticleEmitterTokenizer;
class ParticleSequence;
struct Particle;

enum ParticleEventKind {
  PARTICLE_EVENT_SIZE = 0,
  PARTICLE_EVENT_COLOR = 1,
  PARTICLE_EVENT_COLOR_RED = 2,
  PARTICLE_EVENT_COLOR_GREEN = 3,
  PARTICLE_EVENT_COLOR_BLUE = 4,
  PARTICLE_EVENT_COLOR_ALPHA = 5,
  PARTICLE_EVENT_VELOCITY = 6,
  PARTICLE_EVENT_VELOCITY_X = 7,
  PARTICLE_EVENT_VELOCITY_Y = 8,
  PARTICLE_EVENT_VELOCITY_Z = 9,
  PARTICLE_EVENT_EVENT_TIMER = 10,
};

class ParticleEvent {
public:
  int32_t kind = -1;
  uint8_t fade = 0;              // a fading target: approached, not set
  float time_range[2] = {0, 0};  // seconds
  float time = 0;                // drawn from time_range once per compile
  ParticleSequence* sequence = nullptr;
  int16_t next_fade = 0;  // 1-based index of the next later fading event of this kind

  virtual ~ParticleEvent() = default;
  virtual void apply(Particle& particle) = 0;
  virtual bool supports_fade() const = 0;
  // On the event's keyword: reads "=" and the value; false with the tokenizer's error set.
  virtual bool parse(ParticleEmitterTokenizer& tokenizer) = 0;

protected:
  // The event that next_fade names, when the sequence has it.
  const ParticleEvent* fade_target() const;
  // Seconds from this event to the target (1 when they coincide).
  float fade_span(const ParticleEvent& target) const;
  bool parse_equals(ParticleEmitterTokenizer& tokenizer, const char* message) const;
};

// Kinds whose value is a number range.
class ParticleEventNumber : public ParticleEvent {
public:
  float value[2] = {0, 0};
  bool supports_fade() const override { return true; }
  bool parse(ParticleEmitterTokenizer& tokenizer) override;

protected:
  virtual const char* missing_equals_message() const = 0;
  // The shared rule for a float field and its rate: set unless fading, then aim at the target.
  void apply_float(float& field, float& rate) const;
  // The same for an 8-bit channel, which takes the low 8 bits of the truncated draw.
  void apply_channel(uint8_t& channel, float& rate) const;
};

class ParticleEventSize : public ParticleEventNumber {
public:
  ParticleEventSize() { kind = PARTICLE_EVENT_SIZE; }
  void apply(Particle& particle) override;

protected:
  const char* missing_equals_message() const override { return "Expecting = after Size."; }
};

class ParticleEventColorRed : public ParticleEventNumber {
public:
  ParticleEventColorRed() { kind = PARTICLE_EVENT_COLOR_RED; }
  void apply(Particle& particle) override;

protected:
  const char* missing_equals_message() const override { return "Expecting = after ColorRed."; }
};

class ParticleEventColorGreen : public ParticleEventNumber {
public:
  ParticleEventColorGreen() { kind = PARTICLE_EVENT_COLOR_GREEN; }
  void apply(Particle& particle) override;

protected:
  const char* missing_equals_message() const override { return "Expecting = after ColorGreen."; }
};

class ParticleEventColorBlue : public ParticleEventNumber {
public:
  ParticleEventColorBlue() { kind = PARTICLE_EVENT_COLOR_BLUE; }
  void apply(Particle& particle) override;

protected:
  const char* missing_equals_message() const override { return "Expecting = after ColorBlue."; }
};

class ParticleEventColorAlpha : public ParticleEventNumber {
public:
  ParticleEventColorAlpha() { kind = PARTICLE_EVENT_COLOR_ALPHA; }
  void apply(Particle& particle) override;

protected:
  const char* missing_equals_message() const override { return "Expecting = after ColorAlpha."; }
};

class ParticleEventVelocityX : public ParticleEventNumber {
public:
  ParticleEventVelocityX() { kind = PARTICLE_EVENT_VELOCITY_X; }
  void apply(Particle& particle) override;

protected:
  const char* missing_equals_message() const override { return "Expecting = after VelocityX."; }
};

class ParticleEventVelocityY : public ParticleEventNumber {
public:
  ParticleEventVelocityY() { kind = PARTICLE_EVENT_VELOCITY_Y; }
  void apply(Particle& particle) override;

protected:
  const char* missing_equals_message() const override { return "Expecting = after VelocityY."; }
};

class ParticleEventVelocityZ : public ParticleEventNumber {
public:
  ParticleEventVelocityZ() { kind = PARTICLE_EVENT_VELOCITY_Z; }
  void apply(Particle& particle) override;

protected:
  const char* missing_equals_message() const override { return "Expecting = after VelocityZ."; }
};

class ParticleEventEventTimer : public ParticleEventNumber {
public:
  ParticleEventEventTimer() { kind = PARTICLE_EVENT_EVENT_TIMER; }
  void apply(Particle& particle) override;
  bool supports_fade() const override { return false; }

protected:
  const char* missing_equals_message() const override { return "Expecting = after EventTimer."; }
};

class ParticleEventColor : public ParticleEvent {
public:
  uint8_t low[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  uint8_t high[4] = {0, 0, 0, 0};

  ParticleEventColor() { kind = PARTICLE_EVENT_COLOR; }
  void apply(Particle& particle) override;
  bool supports_fade() const override { return true; }
  bool parse(ParticleEmitterTokenizer& tokenizer) override;

private:
  // Red, green and blue mixed by one draw between the two colours; alpha drawn on its own.
  void draw(float out[4]) const;
};

class ParticleEventVelocity : public ParticleEvent {
public:
  D3DVECTOR low = {0, 0, 0};
  D3DVECTOR high = {0, 0, 0};

  ParticleEventVelocity() { kind = PARTICLE_EVENT_VELOCITY; }
  void apply(Particle& particle) override;
  bool supports_fade() const override { return true; }
  bool parse(ParticleEmitterTokenizer& tokenizer) override;
};
