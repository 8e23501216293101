// minizip's file calls over platform::File, so that zip archives are read
// and written through the Env (and a test's FakeEnv) like every other file.
#pragma once

#include <minizip/ioapi.h>

// The calls for zipOpen2_64 and unzOpen2_64: the path given to those is
// opened with platform::CurrentEnv(); a read or write error makes the close
// and the error call report failure.
zlib_filefunc64_def EnvZipFileFuncs();
