// The sound calls the game makes (samples, channels, 3D sound, the listener, streams and
// volumes), over OpenAL Soft with libsndfile decoding, or over a null output that plays
// nothing but keeps every channel's state and lets time pass, so sound code can be tested.
//
// Output choice at FSOUND_Init:
//   QUELMARCH_SOUND=null      null output, time passes in real time on the layer's thread
//   QUELMARCH_SOUND=manual    null output, time passes only through SoundLayer_Advance
//   QUELMARCH_SOUND=loopback  OpenAL Soft loopback device, rendered only through
//                             SoundLayer_Advance / SoundLayer_Render (Init fails without it)
//   otherwise the output set with FSOUND_SetOutput: FSOUND_OUTPUT_NOSOUND and
//   FSOUND_OUTPUT_NOSOUND_NONREALTIME are the two null outputs; any other opens the default
//   OpenAL device, and a machine without one falls back to the real-time null output, saying
//   so once on stderr (the libraries' own device errors are kept quiet).
//
// Every call is safe from any thread. Stream callbacks run on the layer's own thread (or,
// in the manual outputs, inside SoundLayer_Advance) with the layer locked, so once
// FSOUND_Stream_Stop or FSOUND_Stream_Close has returned the callback is not running and
// will not be called again for that stream.
#pragma once

struct FSOUND_SAMPLE;
struct FSOUND_STREAM;

// Asked for length bytes in the stream's own format; returns false when it has no more.
typedef bool (*FSOUND_STREAMCALLBACK)(FSOUND_STREAM* stream, void* buffer, int length);

// Channel and sample index selectors.
enum {
  FSOUND_FREE = -1,  // any free channel / sample index
  FSOUND_ALL = -3    // every channel
};

// Pan value that plays a sound unpanned (a stereo sound keeps its two sides).
enum { FSOUND_STEREOPAN = -1 };

// Outputs.
enum {
  FSOUND_OUTPUT_NOSOUND = 0,
  FSOUND_OUTPUT_WINMM = 1,
  FSOUND_OUTPUT_DSOUND = 2,
  FSOUND_OUTPUT_NOSOUND_NONREALTIME = 3
};

// Speaker modes.
enum {
  FSOUND_SPEAKERMODE_DOLBYDIGITAL = 0,
  FSOUND_SPEAKERMODE_HEADPHONES = 1,
  FSOUND_SPEAKERMODE_MONO = 2,
  FSOUND_SPEAKERMODE_QUAD = 3,
  FSOUND_SPEAKERMODE_STEREO = 4,
  FSOUND_SPEAKERMODE_SURROUND = 5
};

// Sample, stream and channel mode flags.
enum : unsigned int {
  FSOUND_LOOP_OFF = 0x0001,
  FSOUND_LOOP_NORMAL = 0x0002,
  FSOUND_8BITS = 0x0008,
  FSOUND_16BITS = 0x0010,
  FSOUND_MONO = 0x0020,
  FSOUND_STEREO = 0x0040,
  FSOUND_UNSIGNED = 0x0080,
  FSOUND_SIGNED = 0x0100,
  FSOUND_HW3D = 0x1000,
  FSOUND_2D = 0x2000,
  FSOUND_LOADMEMORY = 0x8000,
  FSOUND_NORMAL = FSOUND_16BITS | FSOUND_SIGNED | FSOUND_MONO
};

// What FSOUND_GetError reports about the last failed call.
enum {
  FMOD_ERR_NONE = 0,
  FMOD_ERR_UNINITIALIZED,  // the call needs FSOUND_Init first
  FMOD_ERR_INIT,           // the output could not be opened
  FMOD_ERR_PLAY,           // the sound could not be started
  FMOD_ERR_FILE_NOTFOUND,  // the file could not be opened
  FMOD_ERR_FILE_FORMAT,    // not a sound format we decode
  FMOD_ERR_FILE_BAD,       // the data is damaged, truncated or out of range
  FMOD_ERR_MEMORY,         // out of memory, or the output refused the data
  FMOD_ERR_INVALID_PARAM,  // a bad handle, index or argument
  FMOD_ERR_CHANNEL_ALLOC   // no channel was free and none could be taken
};

// Set-up. SetOutput, SetDriver and SetHWND take effect at the next Init.
bool FSOUND_SetOutput(int outputType);
int FSOUND_GetOutput();
bool FSOUND_SetDriver(int driver);
bool FSOUND_SetHWND(void* window);
bool FSOUND_Init(int mixRate, int maxChannels, unsigned int flags);
void FSOUND_Close();
int FSOUND_GetError();
int FSOUND_GetOutputRate();
int FSOUND_GetMaxChannels();
int FSOUND_GetChannelsPlaying();
void FSOUND_SetSpeakerMode(unsigned int speakerMode);
// Scales every channel whose volume was set with FSOUND_SetVolume (0..255).
void FSOUND_SetSFXMasterVolume(int volume);
int FSOUND_GetSFXMasterVolume();

// Samples: a file name, or with FSOUND_LOADMEMORY a block of length bytes (copied).
// WAV and the other formats libsndfile reads (OGG Vorbis, FLAC), mono or stereo.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* nameOrData, unsigned int mode, int length);
void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);
FSOUND_SAMPLE* FSOUND_Sample_Get(int index);
unsigned int FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample);  // in sample frames
unsigned int FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample);

// Channels. PlaySound returns a channel handle (or -1); a handle goes stale when its
// channel is given to another sound, and calls on a stale handle do nothing.
// A handle of a plain channel number addresses that channel whatever plays on it.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
bool FSOUND_StopSound(int channel);
bool FSOUND_IsPlaying(int channel);  // a paused sound still counts as playing
FSOUND_SAMPLE* FSOUND_GetCurrentSample(int channel);
bool FSOUND_SetVolume(int channel, int volume);          // 0..255, under the SFX master volume
bool FSOUND_SetVolumeAbsolute(int channel, int volume);  // 0..255, ignores the master volume
int FSOUND_GetVolume(int channel);
bool FSOUND_SetPan(int channel, int pan);  // 0 left, 128 centre, 255 right, or FSOUND_STEREOPAN
int FSOUND_GetPan(int channel);
bool FSOUND_SetPriority(int channel, int priority);  // 0..255; a higher one is kept longer
int FSOUND_GetPriority(int channel);
bool FSOUND_SetLoopMode(int channel, unsigned int loopMode);
unsigned int FSOUND_GetLoopMode(int channel);
bool FSOUND_SetPaused(int channel, bool paused);
bool FSOUND_GetPaused(int channel);
bool FSOUND_SetCurrentPosition(int channel, unsigned int frame);
unsigned int FSOUND_GetCurrentPosition(int channel);

// 3D, in the game's left-handed space (x right, y up, z forward). Null vectors are left
// as they are. Only sounds loaded with FSOUND_HW3D are placed; others keep their pan.
bool FSOUND_3D_SetAttributes(int channel, const float* position, const float* velocity);
bool FSOUND_3D_GetAttributes(int channel, float* position, float* velocity);
void FSOUND_3D_Listener_SetAttributes(const float* position, const float* velocity, float fx, float fy, float fz,
                                      float ux, float uy, float uz);
void FSOUND_3D_Listener_GetAttributes(float* position, float* velocity, float* fx, float* fy, float* fz, float* ux,
                                      float* uy, float* uz);
void FSOUND_3D_Update();  // applies the listener

// Streams: fed by a callback (raw PCM in the mode's format: 8 or 16 bits, signed or
// unsigned, mono or stereo, at rate), or decoded from a file or memory block as it plays.
FSOUND_STREAM* FSOUND_Stream_Create(FSOUND_STREAMCALLBACK callback, int length, unsigned int mode, int rate);
FSOUND_STREAM* FSOUND_Stream_Open(const char* nameOrData, unsigned int mode, int offset, int length);
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
bool FSOUND_Stream_Stop(FSOUND_STREAM* stream);
bool FSOUND_Stream_Close(FSOUND_STREAM* stream);

// Our own additions for the manual outputs and for tests.
// Lets milliseconds pass: the manual null output moves every channel on; the loopback
// output renders them. Returns the frames processed, -1 in a real-time output.
int SoundLayer_Advance(unsigned int milliseconds);
// Renders frames of 16-bit stereo at the output rate into out (may be null); silence from
// the manual null output. Returns the frames processed, -1 in a real-time output.
int SoundLayer_Render(short* out, int frames);
unsigned int SoundLayer_GetSpeakerMode();
void* SoundLayer_GetHWND();
const char* SoundLayer_GetOutputName();  // "none" before Init, "null", "manual", "openal", "loopback"
