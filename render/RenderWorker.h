#pragma once

// The program's worker mode (talvaro --render-worker): one speech engine that renders
// the parts of a long text that a rendering hands it, reading its orders on standard
// input and writing the audio on standard output (see RenderWire). Returns the exit
// status: 0 once its input has ended, 1 after a failure it has reported.
int runRenderWorker();
