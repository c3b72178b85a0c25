#pragma once
// A log's bytes and the memo's text, both ways: what the bytes mean (logencoding.h), UTF-8
// (utf8.h), slices (logslice.h), the facts of a log (logexaminer.h), decoding for the memo
// (logdecoder.h) and encoding for a save (logencoder.h). One include for callers that use several.

#include "core/logdecoder.h"
#include "core/logencoder.h"
#include "core/logencoding.h"
#include "core/logexaminer.h"
#include "core/logslice.h"
#include "core/utf8.h"
