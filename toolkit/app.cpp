/*
 * Holds the shared engine pointer and resolves game paths through it.
 */
#include "toolkit/app.h"

HGE* hge = nullptr;

std::string GamePath(const char* relative)
{
    if (!hge) return relative ? relative : "";
    return hge->Resource_MakePath(relative);
}
