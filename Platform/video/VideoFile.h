// Movie files for video playback: what the game takes from Video for Windows (AVI files,
// their video and audio codecs) and from the Windows Media synchronous reader, over the
// FFmpeg libraries. One reader serves both kinds: it lists a file's streams, decodes the
// streams the caller selects, hands pictures over as X8R8G8B8 rows and sound as 16-bit
// signed PCM, seeks, and says when a stream has ended.
//
// Two ways to read, matching the two platform readers:
//   VideoFile_Read(file, n, ...)  the next sample of stream n alone, as AVI streams are read
//                                 (the other selected streams keep their samples for later);
//   VideoFile_Read(file, 0, ...)  the next sample of any selected stream in file order, as
//                                 the Windows Media reader hands them out.
//
// Times are in 100-ns units from the start of the file. A file is used by one thread.
//
// Each open file is read by a process of its own, the movie decoder program beside this one, started
// at the open: only that process loads the decoding libraries, and it ends at the close (or with the
// thread that opened the file), taking whatever they loaded and allocated with it. A decoder that
// stops answering, or that is missing, fails its file.
#pragma once

#include <cstdint>

struct VIDEOFILE;

enum { VIDEOSTREAM_OTHER = 0, VIDEOSTREAM_VIDEO = 1, VIDEOSTREAM_AUDIO = 2 };

// Selection flags.
enum : unsigned int {
  VIDEOFILE_SELECT = 0x1,    // deliver this stream's samples
  VIDEOFILE_BOTTOM_UP = 0x2  // pictures: last row first, as a Windows bitmap lies in memory
};

// Limits on what a file may declare before it is believed.
enum {
  VIDEOFILE_MAX_SIZE = 8192,   // picture width and height
  VIDEOFILE_MAX_CHANNELS = 8,  // audio channels of the source
  VIDEOFILE_MAX_RATE = 384000  // audio samples per second
};

struct VIDEOSTREAMINFO {
  int type;        // VIDEOSTREAM_
  bool decodable;  // a codec for it exists: pictures convert to X8R8G8B8, sound to PCM
  int width;       // pictures: size in pixels
  int height;
  int channels;      // sound: the PCM handed out (a source of more than two is mixed down to two)
  int bits;          // 16
  int rate;          // samples per second
  int64_t start;     // 100-ns units
  int64_t duration;  // 0 when the file does not say
};

struct VIDEOSAMPLE {
  int stream;        // 1-based stream number
  int64_t time;      // 100-ns units from the start of the file
  int64_t duration;  // 100-ns units
  // Pictures: width x height X8R8G8B8 pixels, `pitch` bytes a row, top row first unless the
  // stream was selected bottom-up. Sound: interleaved 16-bit signed PCM. Null when the
  // sample was read without conversion. Valid until the next read of the same stream.
  const uint8_t* data;
  int size;   // bytes at data
  int pitch;  // pictures: bytes per row
};

// Opens a movie file (a game path, resolved through the path layer). Null when the file
// cannot be opened, is not a movie, or holds no stream.
VIDEOFILE* VideoFile_Open(const char* path);
void VideoFile_Close(VIDEOFILE* file);
// The decoder processes running: each open file is read by one of its own, from its open to its
// close, which alone loads the decoding libraries.
int VideoFile_DecoderCount();

// Streams are numbered from 1.
int VideoFile_GetStreamCount(VIDEOFILE* file);
bool VideoFile_GetStreamInfo(VIDEOFILE* file, int stream, VIDEOSTREAMINFO* info);
// Flags 0 drops a stream. Fails for a stream that is not decodable.
bool VideoFile_SelectStream(VIDEOFILE* file, int stream, unsigned int flags);

// The next sample of `stream`, or of any selected stream with 0. `convert` false decodes
// the sample without converting it (a picture skipped to catch up; sound is always
// converted). Returns 1 with a sample, 0 at the end of the stream (or of every selected
// stream), -1 on a read or decode failure or a bad argument.
int VideoFile_Read(VIDEOFILE* file, int stream, bool convert, VIDEOSAMPLE* sample);

// Restarts every selected stream at `time` (100-ns units): samples that end before it are
// skipped. False when the file cannot seek.
bool VideoFile_Seek(VIDEOFILE* file, int64_t time);
