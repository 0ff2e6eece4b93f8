// The decoders' one way to open a movie or sound file: only a regular local
// file, opened here without waiting (a FIFO or a device would hold the open
// for good) and read through our own calls; nothing else can be opened
// through the context, no network protocol and no other file a container
// names (a playlist, a list of files to join).
#pragma once

struct AVFormatContext;

// avformat_open_input of the regular file at `path`: its result, with
// `*format` null on failure.
int openLocalInput(AVFormatContext **format, const char *path);
// Closes what openLocalInput opened (nothing when `*format` is null).
void closeLocalInput(AVFormatContext **format);
