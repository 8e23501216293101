// What of a windowed client's memory is the GL driver's (Mesa: the llvmpipe
// rasteriser in swrast_dri/libgallium with its LLVM compiler), so that a bench
// can print its figures with that share and without it.
//
// Two sources, each as exact as it can be read from outside:
//   - the process's mappings (/proc/PID/smaps): what is resident of the
//     driver's libraries and of the shared memory the window's picture goes
//     to the X server through (the software rasteriser's XShm image);
//   - a heaptrack recording of a run (heaptrack's interpreted text format):
//     every allocation whose call stack passes through the driver's libraries
//     is the driver's, taken at the moment the whole heap was at its peak.
//     Of those, what the driver allocated to hold a GL object whose size is
//     ours (a texture, a renderbuffer, a layer, a mesh's buffers: made by
//     ui/gfx's GlTexture, GlLayer::Make, MakeTargets, MakeDepth, GlMesh::Load)
//     is counted as ours, not the driver's: those are cut by what we ask for.
// Memory the driver maps itself (its compiled shaders' code pages) is neither
// in the heap nor a file and stays counted as ours.
#pragma once

#include <string>

namespace bench_support {

struct MappedShare {
  bool ok = false;
  double driver_libraries_mb = 0;  // resident pages of the driver's libraries
  double window_picture_mb = 0;    // resident System V / shared memory segments
};

// Reads /proc/PID/smaps now.
MappedShare ReadMappedShare(int pid);

struct HeapShare {
  bool ok = false;
  double peak_mb = 0;             // the whole heap at its peak
  double driver_mb = 0;           // of it, the driver's own allocations
  double our_gl_objects_mb = 0;   // of it, the driver's storage of our GL objects
};

// Reads a heaptrack recording already decompressed to text (zstd -d).
HeapShare ReadHeaptrackShare(const std::string& path);

// True when a mapped file or a module of a call stack is the GL driver's.
bool IsDriverLibrary(const std::string& path);

}  // namespace bench_support
