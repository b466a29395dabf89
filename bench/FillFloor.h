#pragma once

// What any filler must do to a package, with the same libraries and none of the filling:
// read the file, inflate the parts that change and deflate them again with zlib at level 6
// in one thread (streaming, 64 kB at a time), copy the other entries' compressed bytes, and
// write the file the same safe way the engine does (temporary file, fsync, rename).

#include <filesystem>
#include <string>
#include <vector>

void fillFloor(const std::filesystem::path& input, const std::filesystem::path& output, const std::vector<std::string>& changedParts);
