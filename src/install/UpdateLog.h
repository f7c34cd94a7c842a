// The lines of Update.log: blocks of a stamp line and the public data files that the
// installation of that time placed, each file in the block of the latest one that placed it.
#pragma once

#include "framework/StringList.h"

#include <string>
#include <vector>

// "*" and the 8 bytes of stamp as stored (OleDateBytes), each as two upper-case hexadecimal
// digits: 40228.5 gives *0000000090A4E340.
std::string UpdateStampLine(double stamp);

// The log after an installation at stamp placed the files of placed (paths, "\t!" marking those
// asked for only if missing): the lines of log that placed does not repeat, without empty
// lines, each run of stamp lines cut to its first (the oldest) and a stamp left last dropped;
// then a new block of the stamp and the placed lines in sorted order. compare decides equal
// lines and the order. Without placed files the log stays as it is.
std::vector<std::string> MergeUpdateLog(std::vector<std::string> log,
                                        std::vector<std::string> placed, double stamp,
                                        TLineCompare compare);
