#pragma once
// The PBDF container: the file kind table and the stream that loads and saves one file.
#include "pbdf/PodBdfStream.h"
#include "pbdf/PodFileInfo.h"
