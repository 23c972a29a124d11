// What the harnesses share: a scratch folder of the process's own, for the
// inputs that the code under test reads as files.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace fuzz {

// Created on first use, in memory where the system has /dev/shm.
inline const std::string& ScratchDir()
{
    static const std::string dir = [] {
        std::string d = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/tavorine-fuzz-XXXXXX");
        if (!mkdtemp(&d[0])) std::abort();
        return d;
    }();
    return dir;
}

// Writes bytes to ScratchDir()/name; returns the path.
inline std::string WriteScratch(const std::string& name, const std::string& bytes)
{
    const std::string path = ScratchDir() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace fuzz
