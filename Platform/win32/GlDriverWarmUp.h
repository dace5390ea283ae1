// The display's OpenGL driver loaded ahead of the first window that draws with it.
#pragma once

namespace win32 {

// Loading a software OpenGL driver costs a third of a second of processor time (mostly the
// dynamic linker relocating its compiler library), and the first OpenGL window waits for it.
// Started as soon as the X display is open, the load runs on a thread of its own over a
// display connection of its own while the program reads its settings and data; the renderer's
// own connection then finds the driver in memory. The window layer calls it once, when SDL has
// opened an X display; a later call does nothing.
void StartGlDriverWarmUp();

// Waits for the load, keeping its connection. The window layer calls it before it makes the
// first OpenGL window: making one sets the driver up for SDL's own connection, and no driver
// promises that its set-up of two connections on two threads at once is safe (Mesa's software
// renderer starts its code generator there). On a loaded machine the two overlapped.
void FinishGlDriverWarmUp();

// Waits for the load and closes its connection. The renderer calls it once its context
// exists (the driver stays loaded for that context); a program that never draws lets go of
// it at exit.
void EndGlDriverWarmUp();

}  // namespace win32
